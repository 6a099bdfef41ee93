#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/result.h"

namespace host::updater {

// Checks `data` against a minisign signature. `pubkey_base64` is base64 of a whole public-key file,
// `signature_base64` base64 of a whole signature file. Prehashed ("ED") and legacy ("Ed")
// signatures are accepted; the key ids must match and the trusted comment's signature must verify.
Result<void> verify_minisign(std::span<const std::uint8_t> data, std::string_view pubkey_base64,
                             std::string_view signature_base64);

}  // namespace host::updater
