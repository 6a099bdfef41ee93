/*
 * Checks verify_minisign against signatures made by the plugin_tests minisign helpers over one
 * small file. Each test signs that file, sometimes edits the file, key or signature, and compares
 * the result with a fixed error message. Between them the messages tell a tampered file, a foreign
 * key, a forged trusted comment and malformed input apart. The prehashed and legacy signature
 * kinds are both covered where the loop over legacy appears.
 */
#include "minisign_verify.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "update_fixtures.h"

namespace {

using host::updater::verify_minisign;
using plugin_tests::TempDir;

// Member order matters: dir is declared first because key and file are built from dir.path(), and
// the constructor writes data to file so the signer reads the same bytes that verify_minisign
// later gets in memory.
struct Signed {
  TempDir dir;
  plugin_tests::MinisignKey key = plugin_tests::make_minisign_key(dir.path(), "update");
  std::vector<std::uint8_t> data{'n', 'e', 'w', ' ', 'p', 'r', 'o', 'g', 'r', 'a', 'm', 0, 1, 2};
  std::filesystem::path file = dir.path() / "package";

  Signed() { plugin_tests::write_bytes(file, data); }
};

TEST(MinisignVerify, AcceptsPrehashedAndLegacySignaturesOfTheFile) {
  Signed s;
  for (bool legacy : {false, true}) {
    std::string signature = plugin_tests::minisign_sign(s.key, s.file, legacy);
    auto verified = verify_minisign(s.data, s.key.pubkey_base64, signature);
    EXPECT_TRUE(verified.ok()) << (legacy ? "legacy: " : "prehashed: ") << verified.error();
  }
}

TEST(MinisignVerify, RefusesATamperedFileForBothKinds) {
  Signed s;
  for (bool legacy : {false, true}) {
    std::string signature = plugin_tests::minisign_sign(s.key, s.file, legacy);
    std::vector<std::uint8_t> tampered = s.data;
    // Flipping the lowest bit of the last byte turns the trailing 2 into 3, so a one-bit change
    // must still be refused.
    tampered.back() ^= 1;
    auto verified = verify_minisign(tampered, s.key.pubkey_base64, signature);
    ASSERT_FALSE(verified.ok());
    EXPECT_EQ(verified.error(), "the update's signature does not match the update key");
  }
}

TEST(MinisignVerify, RefusesASignatureOfAnotherKey) {
  Signed s;
  plugin_tests::MinisignKey other = plugin_tests::make_minisign_key(s.dir.path(), "other");
  // The other key gets its own error, so a key mismatch is told apart from a signature that does
  // not match the data.
  std::string signature = plugin_tests::minisign_sign(other, s.file);
  auto verified = verify_minisign(s.data, s.key.pubkey_base64, signature);
  ASSERT_FALSE(verified.ok());
  EXPECT_EQ(verified.error(), "the update was signed with a different key than the update key");
}

TEST(MinisignVerify, RefusesAChangedTrustedComment) {
  Signed s;
  plugin_tests::minisign_sign(s.key, s.file);
  std::filesystem::path minisig = s.file.string() + ".minisig";
  std::vector<std::uint8_t> bytes = plugin_tests::read_bytes(minisig);
  std::string text(bytes.begin(), bytes.end());
  // The prefix "\ntrusted comment: " is 18 characters (newline, "trusted", space, "comment:",
  // space), so at + 18 lands just after it and "forged " is put at the start of the comment text.
  std::size_t at = text.find("\ntrusted comment: ");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 18, "forged ");
  plugin_tests::write_text(minisig, text);
  // The edited .minisig file is handed over base64-encoded, while the signature line itself is
  // left unchanged.
  auto verified = verify_minisign(s.data, s.key.pubkey_base64, plugin_tests::file_base64(minisig));
  ASSERT_FALSE(verified.ok());
  EXPECT_EQ(verified.error(), "the update's trusted comment does not match its signature");
}

TEST(MinisignVerify, RefusesTextsThatAreNotMinisignFiles) {
  Signed s;
  std::string signature = plugin_tests::minisign_sign(s.key, s.file);
  const std::string not_key = "the update key is not a minisign public key";
  const std::string not_signature = "the update's signature is not a minisign signature";
  // Each row gives one pubkey and signature pair and the expected message. Empty, non-base64 and
  // signature-shaped keys are refused as keys, and empty, key-shaped and truncated signatures (the
  // first 40 characters) are refused as signatures.
  const struct {
    std::string pubkey, signature, error;
  } cases[] = {
      {"", signature, not_key},
      {"not base64!", signature, not_key},
      {signature, signature, not_key},  // a signature file is no key file
      {s.key.pubkey_base64, "", not_signature},
      {s.key.pubkey_base64, s.key.pubkey_base64, not_signature},
      {s.key.pubkey_base64, signature.substr(0, 40), not_signature},
  };
  for (const auto& c : cases) {
    auto verified = verify_minisign(s.data, c.pubkey, c.signature);
    ASSERT_FALSE(verified.ok());
    EXPECT_EQ(verified.error(), c.error);
  }
}

}  // namespace
