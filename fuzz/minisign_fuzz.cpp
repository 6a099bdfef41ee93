// Minisign public keys and signatures: any key and signature text is refused or checked, never
// accepted for data it does not sign.
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "updater/minisign_verify.h"

namespace {

// A real key whose secret key was thrown away, so nothing may verify under it; the input's own key
// text is tried too, to reach the parsing of keys.
constexpr std::string_view kTrustedKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMTQxODc2MzhFRjY1MERGMgpSV1R5RFdYdk9IWVlGS1lEU2RQ"
    "bWhYL0tvQTdGdks3OVhUN3NQOTRja0tLeUh3Qm84QUpSUzRDVgo=";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Signature text, then a newline, then key text, then a newline, then the data.
  std::size_t cut = text.find('\n');
  std::string_view signature = text.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  std::size_t key_end = rest.find('\n');
  std::string_view key = rest.substr(0, key_end);
  std::string_view signed_bytes = key_end == std::string_view::npos ? std::string_view() : rest.substr(key_end + 1);
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(signed_bytes.data()), signed_bytes.size());
  FUZZ_CHECK(!host::updater::verify_minisign(bytes, kTrustedKey, signature));
  (void)host::updater::verify_minisign(bytes, key, signature);
  return 0;
}
