#pragma once

#include <cstdint>
#include <string>

#include "account/callback_request.h"
#include "host/host_handle.h"

namespace quillet {

// The payload of "vt-account-callback": the listener's port and the parameters its callback kept.
struct AccountCallback {
  std::uint16_t port = 0;
  CallbackParams params;
};

// What a listener reports when its deadline passes without a callback.
AccountCallback timeout_callback(std::uint16_t port);

// Compact JSON: "port" first, then "code", "state" and "error" where present.
std::string account_callback_json(const AccountCallback& callback);

// Sends "vt-account-callback" to every page; a failure to deliver is ignored.
void emit_account_callback(const host::HostHandle& handle, const AccountCallback& callback);

}  // namespace quillet
