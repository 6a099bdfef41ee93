/*
 * Builds and broadcasts the JSON payload of the sign-in callback event. A timeout is sent as a
 * callback whose only parameter is the error "timeout".
 */
#include "account/account_callback.h"

#include "host/json.h"

namespace quillet {

namespace {

// An absent value is left out rather than written as null. For example, port 8080 with only code
// "x" gives {"port":8080,"code":"x"}.
void add_member(std::string& json, std::string_view key, const std::optional<std::string>& value) {
  if (value) json += "," + host::json_string(key) + ":" + host::json_string(*value);
}

}  // namespace

AccountCallback timeout_callback(std::uint16_t port) {
  AccountCallback callback{port, {}};
  callback.params.error = "timeout";
  return callback;
}

std::string account_callback_json(const AccountCallback& callback) {
  std::string json = "{\"port\":" + std::to_string(callback.port);
  add_member(json, "code", callback.params.code);
  add_member(json, "state", callback.params.state);
  add_member(json, "error", callback.params.error);
  return json + "}";
}

void emit_account_callback(const host::HostHandle& handle, const AccountCallback& callback) {
  (void)handle.emit_to_all("vt-account-callback", account_callback_json(callback));
}

}  // namespace quillet
