#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/keychain.h"
#include "host/result.h"

namespace quillet {

// The keychain service under which every app of the family keeps its account secret.
inline constexpr std::string_view ACCOUNT_KEYCHAIN_SERVICE = "com.vantorel.account";
// The largest account secret, in UTF-8 bytes.
inline constexpr std::size_t MAX_ACCOUNT_SECRET_BYTES = 4096;

// Success for an app id of the allow-list (exact match), else "unknown app".
host::Result<void> check_app_id(std::string_view app_id);

host::KeychainEntry account_keychain_entry(std::string_view app_id);

// The command bodies; failures carry the texts the pages see.
host::Result<std::optional<std::string>> get_account_secret(std::string_view app_id);
host::Result<void> set_account_secret(std::string_view app_id, std::string_view value);
host::Result<void> delete_account_secret(std::string_view app_id);

}  // namespace quillet
