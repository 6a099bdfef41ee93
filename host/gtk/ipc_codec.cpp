/*
 * Translates between the page's ipc requests and the host's commands. It turns a request path into
 * a command name, decides whether a body is JSON, and builds and checks addresses under
 * APP_ORIGIN. It also turns a CommandReply into the status, content type and body sent back, and
 * builds the script that hands an event to the page's bridge.
 */
#include "ipc_codec.h"

#include "host/app_context.h"
#include "host/json.h"
#include "host/text.h"

namespace host::gtk {

std::string command_from_ipc_path(std::string_view path) {
  // Only one leading slash is removed, so "//a" decodes to "/a".
  if (path.starts_with('/')) path.remove_prefix(1);
  return percent_decode(path);
}

bool is_json_content_type(std::string_view content_type) {
  // With no ';' find gives npos and substr keeps the whole string; "Application/JSON ;
  // charset=utf-8" trims to "Application/JSON" and then matches after lower-casing.
  std::string_view media = content_type.substr(0, content_type.find(';'));
  while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
  while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
  return media.empty() || lower_ascii(media) == "application/json";
}

std::string app_url(std::string_view relative) {
  while (relative.starts_with('/')) relative.remove_prefix(1);
  return std::string(APP_ORIGIN) + "/" + std::string(relative);
}

bool is_app_url(std::string_view uri) {
  if (!uri.starts_with(APP_ORIGIN)) return false;
  std::string_view rest = uri.substr(APP_ORIGIN.size());
  // The character after the origin must end it, so an address whose host merely begins with the
  // origin's text is refused.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool navigation_allowed(std::string_view uri) {
  return is_app_url(uri) || uri == "about:blank" || uri == "about:srcdoc" || uri.starts_with("data:");
}

std::string_view bytes_of(const IpcBody& body) {
  if (const auto* text = std::get_if<std::string>(&body)) return *text;
  const auto& bytes = std::get<std::vector<std::uint8_t>>(body);
  // A view into the vector's own storage, valid only while `body` lives and is unchanged.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

IpcAnswer ipc_answer(CommandReply reply) {
  switch (reply.kind) {
    case CommandReply::Kind::Json:
      return {200, "application/json", std::move(reply.text)};
    case CommandReply::Kind::Bytes:
      return {200, "application/octet-stream", std::move(reply.bytes)};
    case CommandReply::Kind::Error:
      break;
  }
  // An error reply's text goes out as a JSON string with status 400.
  return {400, "application/json", json_string(reply.text)};
}

std::string event_dispatch_script(std::string_view event, std::string_view payload_json) {
  // The payload is pasted in unquoted and must already be a JSON value; only the event name is
  // quoted here.
  return "window.hostBridge.__dispatch(" + json_string(event) + "," + std::string(payload_json) + ");";
}

}  // namespace host::gtk
