#include <libsecret/secret.h>

#include <memory>

#include "gobject_ptr.h"
#include "host/keychain.h"
#include "host/text.h"
#include "secret_errors.h"

namespace host {

namespace {

using gtk::GErrorPtr;
using gtk::GObjectPtr;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

struct ItemListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

// Items are found by their two attributes alone, whichever program stored them.
const SecretSchema* entry_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.quillet.KeychainEntry";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

KeychainError take_error(GError* raw) {
  GErrorPtr error(raw);
  return secret::keychain_error(*error);
}

// A locked collection makes lookups and clears find nothing instead of failing, which would read as
// "no item" (and a delete as done). So a locked default collection is first offered to the user
// through the Secret Service's own unlock prompt; declined (or no prompt can be shown), it counts as
// out of reach.
std::optional<KeychainError> unlock_default_collection() {
  GError* raw = nullptr;
  GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
  if (raw != nullptr) return take_error(raw);
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                                           SECRET_COLLECTION_NONE, nullptr, &raw));
  if (raw != nullptr) return take_error(raw);
  if (collection == nullptr || !secret_collection_get_locked(collection.get())) return std::nullopt;
  // The list borrows the collection.
  std::unique_ptr<GList, decltype(&g_list_free)> objects(g_list_append(nullptr, collection.get()), g_list_free);
  gint unlocked = secret_service_unlock_sync(service.get(), objects.get(), nullptr, nullptr, &raw);
  if (raw != nullptr) return take_error(raw);
  if (unlocked > 0 || !secret_collection_get_locked(collection.get())) return std::nullopt;
  return KeychainError{KeychainError::Kind::Unreachable, "the default keyring is locked"};
}

}  // namespace

KeychainResult<std::optional<std::string>> KeychainEntry::get_password() const {
  if (auto locked = unlock_default_collection()) return *locked;
  GError* raw = nullptr;
  SecretValuePtr value(secret_password_lookup_binary_sync(entry_schema(), nullptr, &raw, "service", service_.c_str(),
                                                          "account", account_.c_str(), nullptr));
  if (raw != nullptr) return take_error(raw);
  if (value == nullptr) return std::optional<std::string>{};
  gsize length = 0;
  const gchar* data = secret_value_get(value.get(), &length);
  std::string text(data, length);
  // Repair changes exactly the texts that are not well-formed.
  if (utf8_lossy(text) != text) return KeychainError{KeychainError::Kind::NotUtf8, {}};
  return std::optional<std::string>(std::move(text));
}

KeychainResult<std::monostate> KeychainEntry::set_password(std::string_view secret) const {
  if (auto locked = unlock_default_collection()) return *locked;
  SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  GError* raw = nullptr;
  // An item of this entry may already exist outside the default collection or under another schema
  // name; a store would add a second one beside it, and a later read could find the old data.
  GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
  if (raw != nullptr) return take_error(raw);
  HashTablePtr attributes(
      secret_attributes_build(entry_schema(), "service", service_.c_str(), "account", account_.c_str(), nullptr));
  ItemListPtr items(
      secret_service_search_sync(service.get(), entry_schema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, &raw));
  if (raw != nullptr) return take_error(raw);
  if (items != nullptr) {
    // The new data is in place before any copy goes.
    secret_item_set_secret_sync(SECRET_ITEM(items->data), value.get(), nullptr, &raw);
    if (raw != nullptr) return take_error(raw);
    for (GList* extra = items->next; extra != nullptr; extra = extra->next) {
      secret_item_delete_sync(SECRET_ITEM(extra->data), nullptr, &raw);
      if (raw != nullptr) return take_error(raw);
    }
    return std::monostate{};
  }
  std::string label = service_ + ": " + account_;
  secret_password_store_binary_sync(entry_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr,
                                    &raw, "service", service_.c_str(), "account", account_.c_str(), nullptr);
  if (raw != nullptr) return take_error(raw);
  return std::monostate{};
}

KeychainResult<std::monostate> KeychainEntry::delete_password() const {
  if (auto locked = unlock_default_collection()) return *locked;
  GError* raw = nullptr;
  // False without an error means there was no item.
  secret_password_clear_sync(entry_schema(), nullptr, &raw, "service", service_.c_str(), "account", account_.c_str(),
                             nullptr);
  if (raw != nullptr) return take_error(raw);
  return std::monostate{};
}

}  // namespace host
