/*
 * Verifies data against minisign signatures using libsodium's Ed25519. The public-key and
 * signature settings are each base64 of a whole minisign file. base64_decode and lines_of turn
 * them into lines, and read_public_key and read_signature parse and size-check the parts.
 * verify_minisign then checks the key ids, the data signature (over a BLAKE2b digest when
 * prehashed), and finally the global signature over the signature and trusted comment.
 */
#include "updater/minisign_verify.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host::updater {

namespace {

constexpr std::size_t kKeyIdBytes = 8;

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> base64_decode(std::string_view text) {
  // Every 4 base64 characters give at most 3 bytes, and the extra 3 leave room for a final
  // unpadded group: 6 characters get 6/4*3+3 = 6 bytes, enough for the 4 they decode to.
  Bytes out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Spaces and line ends are skipped, but decoding must consume the whole text; trailing garbage
  // makes end stop short, and the input is rejected.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// The lines of a minisign file, without line ends; a final empty line is dropped.
std::vector<std::string> lines_of(const Bytes& file) {
  std::vector<std::string> lines;
  std::string text(file.begin(), file.end());
  std::size_t start = 0;
  // The loop stops when start reaches the end, so a trailing newline adds no empty line, while
  // "a\n\nb" still yields "a", "" and "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

struct PublicKey {
  std::array<std::uint8_t, kKeyIdBytes> key_id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

Result<PublicKey> read_public_key(std::string_view setting) {
  constexpr std::string_view kBad = "the update key is not a minisign public key";
  std::optional<Bytes> file = base64_decode(setting);
  if (!file) return fail(std::string(kBad));
  std::vector<std::string> lines = lines_of(*file);
  if (lines.size() != 2 || lines[0].rfind("untrusted comment:", 0) != 0) return fail(std::string(kBad));
  std::optional<Bytes> raw = base64_decode(lines[1]);
  // The size check comes before indexing, so a short buffer never has its first two bytes read;
  // those two bytes name the algorithm and must be "Ed".
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return fail(std::string(kBad));
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, kKeyIdBytes);
  std::memcpy(key.key.data(), raw->data() + 2 + kKeyIdBytes, key.key.size());
  return key;
}

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, kKeyIdBytes> key_id;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature;
};

Result<Signature> read_signature(std::string_view setting) {
  constexpr std::string_view kBad = "the update's signature is not a minisign signature";
  constexpr std::string_view kTrusted = "trusted comment: ";
  std::optional<Bytes> file = base64_decode(setting);
  if (!file) return fail(std::string(kBad));
  std::vector<std::string> lines = lines_of(*file);
  if (lines.size() != 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind(kTrusted, 0) != 0)
    return fail(std::string(kBad));
  std::optional<Bytes> raw = base64_decode(lines[1]);
  std::optional<Bytes> global = base64_decode(lines[3]);
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES)
    return fail(std::string(kBad));
  Signature signature;
  if ((*raw)[0] != 'E' || ((*raw)[1] != 'D' && (*raw)[1] != 'd')) return fail(std::string(kBad));
  signature.prehashed = (*raw)[1] == 'D';
  std::memcpy(signature.key_id.data(), raw->data() + 2, kKeyIdBytes);
  std::memcpy(signature.signature.data(), raw->data() + 2 + kKeyIdBytes, crypto_sign_BYTES);
  signature.trusted_comment = lines[2].substr(kTrusted.size());
  std::memcpy(signature.global_signature.data(), global->data(), crypto_sign_BYTES);
  return signature;
}

}  // namespace

Result<void> verify_minisign(std::span<const std::uint8_t> data, std::string_view pubkey_base64,
                             std::string_view signature_base64) {
  static std::once_flag sodium_ready;
  static bool sodium_ok = false;
  // sodium_init answers 1 when already initialised and -1 on failure, so any non-negative value
  // means ready; the outcome is computed once per process.
  std::call_once(sodium_ready, [] { sodium_ok = sodium_init() >= 0; });
  if (!sodium_ok) return fail("the signature library could not be started");

  Result<PublicKey> key = read_public_key(pubkey_base64);
  if (!key) return fail(key.error());
  Result<Signature> signature = read_signature(signature_base64);
  if (!signature) return fail(signature.error());
  const PublicKey& pk = key.value();
  const Signature& sig = signature.value();
  // Key ids are compared before any cryptography, so a signature made by another key gets its own
  // error message.
  if (sig.key_id != pk.key_id) return fail("the update was signed with a different key than the update key");

  int verified;
  if (sig.prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest;
    // crypto_generichash is BLAKE2b, and with crypto_generichash_BYTES_MAX the digest is 64 bytes;
    // the signature covers that digest, not the data.
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(), pk.key.data());
  } else {
    verified = crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(), pk.key.data());
  }
  if (verified != 0) return fail("the update's signature does not match the update key");

  // The global signature covers the data signature's bytes followed directly by the trusted
  // comment text, with no separator, so any change to the comment invalidates it.
  Bytes global_message(sig.signature.begin(), sig.signature.end());
  global_message.insert(global_message.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global_message.data(), global_message.size(),
                                  pk.key.data()) != 0)
    return fail("the update's trusted comment does not match its signature");
  return {};
}

}  // namespace host::updater
