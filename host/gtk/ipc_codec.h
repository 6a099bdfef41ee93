#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/command.h"

namespace host::gtk {

inline constexpr std::string_view IPC_SCHEME = "ipc";
inline constexpr std::string_view ASSET_SCHEME = "quillet";

// The command named by an ipc path: "/<percent-encoded command>".
std::string command_from_ipc_path(std::string_view path);

// True for an absent content type or application/json (parameters ignored).
bool is_json_content_type(std::string_view content_type);

// The address of an app-relative URL under APP_ORIGIN ("index.html?note=a").
std::string app_url(std::string_view relative);
// True for addresses under APP_ORIGIN.
bool is_app_url(std::string_view uri);
// What a web view may navigate to: the app's pages, and the inert documents frames may hold.
bool navigation_allowed(std::string_view uri);

// How one reply goes over the wire to the page. The body keeps the reply's own storage: a list of
// notes can run to tens of megabytes, and each copy of fresh memory costs more than the bytes.
using IpcBody = std::variant<std::string, std::vector<std::uint8_t>>;
std::string_view bytes_of(const IpcBody& body);

struct IpcAnswer {
  unsigned status = 200;
  std::string content_type;
  IpcBody body;

  std::string_view body_view() const { return bytes_of(body); }
};
IpcAnswer ipc_answer(CommandReply reply);

// The page call that delivers one event to the bridge.
std::string event_dispatch_script(std::string_view event, std::string_view payload_json);

}  // namespace host::gtk
