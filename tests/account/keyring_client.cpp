/*
 * Acts as a separate Secret Service client through libsecret, so tests can plant, count and lock
 * keyring items from outside the app. Items are matched by their "service" and "account" string
 * attributes. Each call is synchronous and turns any GError into a std::runtime_error carrying the
 * name of the failed step.
 */
#include "keyring_client.h"

#include <libsecret/secret.h>

#include <memory>
#include <stdexcept>

#include "gobject_ptr.h"

namespace quillet::testing {

namespace {

using host::gtk::GErrorPtr;
using host::gtk::GObjectPtr;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

struct ObjectListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

struct SchemaUnref {
  void operator()(SecretSchema* schema) const { secret_schema_unref(schema); }
};

// Its own schema name: items are told apart by their attributes only.
const SecretSchema* other_schema() {
  // SECRET_SCHEMA_DONT_MATCH_NAME makes stores and searches match by attributes alone, so items
  // written under the app's own schema are found as well. The schema is created once and held for
  // the life of the process.
  static const std::unique_ptr<SecretSchema, SchemaUnref> schema(
      secret_schema_new("org.example.OtherClient", SECRET_SCHEMA_DONT_MATCH_NAME, "service",
                        SECRET_SCHEMA_ATTRIBUTE_STRING, "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr));
  return schema.get();
}

void check(GError* raw, const char* what) {
  // Handing the error to GErrorPtr frees it on both paths, after its message has gone into the
  // exception text.
  GErrorPtr error(raw);
  if (error != nullptr) throw std::runtime_error(std::string(what) + ": " + error->message);
}

}  // namespace

void store_raw_item(std::string_view service, std::string_view account, std::string_view bytes) {
  // The attribute arguments need NUL-terminated text, which a string_view does not promise, so the
  // values are copied into std::string first.
  std::string s(service), a(account);
  std::unique_ptr<SecretValue, SecretValueUnref> value(
      secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream"));
  GError* error = nullptr;
  // The item goes into the default collection with the label "raw bytes" and the two attributes;
  // no cancellable is passed.
  secret_password_store_binary_sync(other_schema(), SECRET_COLLECTION_DEFAULT, "raw bytes", value.get(), nullptr,
                                    &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  check(error, "store");
}

std::size_t count_items(std::string_view service, std::string_view account) {
  std::string s(service), a(account);
  GError* error = nullptr;
  std::unique_ptr<GList, ObjectListFree> items(secret_password_search_sync(
      other_schema(), SECRET_SEARCH_ALL, nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr));
  check(error, "search");
  return g_list_length(items.get());
}

void lock_default_collection() {
  GError* error = nullptr;
  GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
  check(error, "service");
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                                           SECRET_COLLECTION_NONE, nullptr, &error));
  check(error, "collection");
  // Looking up the alias can succeed without finding a collection, and that case is reported on
  // its own.
  if (collection == nullptr) throw std::runtime_error("no default collection");
  // The list borrows the collection.
  std::unique_ptr<GList, decltype(&g_list_free)> objects(g_list_append(nullptr, collection.get()), g_list_free);
  // No list of locked objects is asked for; only the error decides success.
  secret_service_lock_sync(service.get(), objects.get(), nullptr, nullptr, &error);
  check(error, "lock");
}

}  // namespace quillet::testing
