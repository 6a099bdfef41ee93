/*
 * Keeps one keychain secret per allowed app. Get, set and delete each check the app id against a
 * fixed allow-list first. They then open the keychain entry keyed by the shared service name and
 * that app id, and reduce any keychain error to its text.
 */
#include "account/account_secret.h"

#include <array>

namespace quillet {

namespace {

// The app ids of the family known to this program.
constexpr std::array<std::string_view, 1> kAppIds = {"quillet"};

}  // namespace

// A linear scan of a one-entry list, so only the exact id "quillet" passes; a different case or
// added spaces fail.
host::Result<void> check_app_id(std::string_view app_id) {
  for (std::string_view known : kAppIds)
    if (app_id == known) return {};
  return host::fail("unknown app");
}

host::KeychainEntry account_keychain_entry(std::string_view app_id) {
  return host::KeychainEntry(std::string(ACCOUNT_KEYCHAIN_SERVICE), std::string(app_id));
}

host::Result<std::optional<std::string>> get_account_secret(std::string_view app_id) {
  // The id is checked before any entry is built, so an unknown app never reaches the keychain.
  if (auto known = check_app_id(app_id); !known) return host::fail(known.error());
  auto stored = account_keychain_entry(app_id).get_password();
  if (!stored.ok()) return host::fail(stored.error().text());
  return std::move(stored.value());
}

host::Result<void> set_account_secret(std::string_view app_id, std::string_view value) {
  if (auto known = check_app_id(app_id); !known) return known;
  // The limit counts bytes, not characters: 4096 two-byte characters are 8192 bytes and are
  // refused.
  if (value.size() > MAX_ACCOUNT_SECRET_BYTES) return host::fail("too large");
  auto stored = account_keychain_entry(app_id).set_password(value);
  if (!stored.ok()) return host::fail(stored.error().text());
  return {};
}

host::Result<void> delete_account_secret(std::string_view app_id) {
  if (auto known = check_app_id(app_id); !known) return known;
  auto deleted = account_keychain_entry(app_id).delete_password();
  if (!deleted.ok()) return host::fail(deleted.error().text());
  return {};
}

}  // namespace quillet
