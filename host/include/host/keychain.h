#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace host {

// Why a secure-storage call failed.
struct KeychainError {
  enum class Kind {
    Unreachable,  // the store cannot be reached, or is locked
    Failure,      // any other failure of the store
    NotUtf8,      // the stored data is not UTF-8 text
  };
  Kind kind;
  std::string description;  // the platform's own words; never holds the secret

  // The text a caller shows: "Couldn't access platform secure storage: ...",
  // "Platform secure storage failure: ..." or "Data is not UTF-8 encoded".
  std::string text() const;
};

// A value or a KeychainError.
template <class T>
class KeychainResult {
 public:
  KeychainResult(T value) : v_(std::move(value)) {}
  KeychainResult(KeychainError error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  T& value() { return std::get<0>(v_); }
  const KeychainError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, KeychainError> v_;
};

// The one secret item of the user's default secure store named by a service and an account.
class KeychainEntry {
 public:
  KeychainEntry(std::string service, std::string account)
      : service_(std::move(service)), account_(std::move(account)) {}

  // The stored text, or none when there is no item.
  KeychainResult<std::optional<std::string>> get_password() const;
  // Adds the item, or replaces the data of the existing one.
  KeychainResult<std::monostate> set_password(std::string_view secret) const;
  // Removes the item; no item is success.
  KeychainResult<std::monostate> delete_password() const;

  const std::string& service() const { return service_; }
  const std::string& account() const { return account_; }

 private:
  std::string service_;
  std::string account_;
};

}  // namespace host
