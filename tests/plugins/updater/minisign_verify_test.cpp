/*
 * Tests verify_minisign against real key pairs and signatures made by the minisign tool, and
 * against hand-built minisign texts. Keys and signatures are passed as base64 of the whole file.
 * Each test builds a Signed fixture: a temporary directory, a fresh key and a small binary payload
 * written to "package". The tests expect prehashed and legacy signatures to be accepted, and each
 * kind of failure to be refused with one exact error text.
 */
#include "updater/minisign_verify.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "support/test_support.h"
#include "support/update_fixtures.h"

namespace {

using host::updater::verify_minisign;
using plugin_tests::TempDir;

// The in-memory version of file_base64, cut back the same way by the terminating zero.
std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// `algorithm`, an 8-byte key id and `rest` bytes, as one base64 line of a minisign file.
std::string packed(std::string_view algorithm, std::size_t rest) {
  // For example, packed("Ed", 32) encodes 2 + 8 + 32 = 42 bytes, and packed("ED", 64) encodes 74.
  return base64(std::string(algorithm) + std::string(8, 'k') + std::string(rest, 's'));
}

// Members are initialised in declaration order, so the key is made in `dir` before `file` is named
// and the constructor writes `data`.
struct Signed {
  TempDir dir;
  plugin_tests::MinisignKey key = plugin_tests::make_minisign_key(dir.path(), "update");
  // The payload holds zero bytes, so it is verified as bytes, not as a C string.
  std::vector<std::uint8_t> data{'n', 'e', 'w', ' ', 'p', 'r', 'o', 'g', 'r', 'a', 'm', 0, 1, 2};
  std::filesystem::path file = dir.path() / "package";

  Signed() { plugin_tests::write_bytes(file, data); }
};

TEST(MinisignVerify, AcceptsPrehashedAndLegacySignaturesOfTheFile) {
  Signed s;
  // Each pass signs again; the legacy pass overwrites the same .minisig file.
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
    // Flips the lowest bit of the last byte, turning 2 into 3.
    tampered.back() ^= 1;
    auto verified = verify_minisign(tampered, s.key.pubkey_base64, signature);
    ASSERT_FALSE(verified.ok());
    EXPECT_EQ(verified.error(), "the update's signature does not match the update key");
  }
}

TEST(MinisignVerify, RefusesASignatureOfAnotherKey) {
  Signed s;
  // Both keys sit in the same directory; the test expects the different-key text, not the mismatch
  // text.
  plugin_tests::MinisignKey other = plugin_tests::make_minisign_key(s.dir.path(), "other");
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
  // 18 is the length of "\ntrusted comment: ", so "forged " goes at the start of the comment's
  // text and the line stays well formed.
  std::size_t at = text.find("\ntrusted comment: ");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 18, "forged ");
  plugin_tests::write_text(minisig, text);
  auto verified = verify_minisign(s.data, s.key.pubkey_base64, plugin_tests::file_base64(minisig));
  ASSERT_FALSE(verified.ok());
  EXPECT_EQ(verified.error(), "the update's trusted comment does not match its signature");
}

TEST(MinisignVerify, RefusesTextsThatAreNotMinisignFiles) {
  Signed s;
  std::string signature = plugin_tests::minisign_sign(s.key, s.file);
  const std::string not_key = "the update key is not a minisign public key";
  const std::string not_signature = "the update's signature is not a minisign signature";
  // The cases are an empty text, text that is not base64, the two files swapped, and a signature
  // cut to its first 40 characters.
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

// Files whose lines are well-formed text but whose structures are short, long or of another kind.
TEST(MinisignVerify, RefusesMalformedStructuresInsideValidBase64) {
  Signed s;
  std::string signature = plugin_tests::minisign_sign(s.key, s.file);
  const std::string not_key = "the update key is not a minisign public key";
  const std::string not_signature = "the update's signature is not a minisign signature";
  const std::string key_head = "untrusted comment: minisign public key\n";
  const std::string sig_head = "untrusted comment: signature\n";
  const std::string trusted = "trusted comment: t\n";
  // good_sig and global are filler of the right shape, so each case breaks one part and must be
  // refused as malformed, not as a failed signature check.
  const std::string global = base64(std::string(64, 'g')) + "\n";
  const std::string good_sig = packed("ED", 64) + "\n";
  const struct {
    const char* name;
    std::string pubkey_file, signature_file;  // empty: the real one
    std::string error;
  } cases[] = {
      {"key line too short", key_head + packed("Ed", 31) + "\n", "", not_key},
      {"key line too long", key_head + packed("Ed", 33) + "\n", "", not_key},
      {"key of another algorithm", key_head + packed("EX", 32) + "\n", "", not_key},
      {"key line only two bytes", key_head + base64("Ed") + "\n", "", not_key},
      {"key line empty", key_head + "\n", "", not_key},
      {"key without comment", packed("Ed", 32) + "\n", "", not_key},
      {"key line not base64", key_head + "RWQ*\n", "", not_key},
      {"key with an extra line", key_head + packed("Ed", 32) + "\nmore\n", "", not_key},
      {"signature too short", "", sig_head + packed("ED", 63) + "\n" + trusted + global, not_signature},
      {"signature too long", "", sig_head + packed("ED", 65) + "\n" + trusted + global, not_signature},
      {"signature of another algorithm", "", sig_head + packed("EX", 64) + "\n" + trusted + global, not_signature},
      {"signature line empty", "", sig_head + "\n" + trusted + global, not_signature},
      {"global signature short", "", sig_head + good_sig + trusted + base64(std::string(63, 'g')) + "\n",
       not_signature},
      {"global signature missing", "", sig_head + good_sig + trusted, not_signature},
      {"trusted comment missing", "", sig_head + good_sig + global, not_signature},
      {"trusted comment unmarked", "", sig_head + good_sig + "comment: t\n" + global, not_signature},
      {"signature without comment", "", good_sig + trusted + global, not_signature},
  };
  for (const auto& c : cases) {
    // An empty field selects the real file, so each case changes only one side.
    std::string pubkey = c.pubkey_file.empty() ? s.key.pubkey_base64 : base64(c.pubkey_file);
    std::string sig = c.signature_file.empty() ? signature : base64(c.signature_file);
    auto verified = verify_minisign(s.data, pubkey, sig);
    ASSERT_FALSE(verified.ok()) << c.name;
    EXPECT_EQ(verified.error(), c.error) << c.name;
  }
}

}  // namespace
