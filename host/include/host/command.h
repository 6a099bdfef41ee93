#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_handle.h"
#include "host/json.h"

namespace host {

using Bytes = std::vector<std::uint8_t>;

// Request headers by lower-cased name.
using Headers = std::map<std::string, std::string, std::less<>>;

// The answer to one command call.
struct CommandReply {
  enum class Kind { Json, Bytes, Error };
  Kind kind = Kind::Json;
  std::string text;  // compact JSON for Json; the error text for Error
  Bytes bytes;       // Bytes only

  static CommandReply json(std::string compact_json) { return {Kind::Json, std::move(compact_json), {}}; }
  static CommandReply null() { return json("null"); }
  static CommandReply raw(Bytes data) { return {Kind::Bytes, {}, std::move(data)}; }
  static CommandReply error(std::string message) { return {Kind::Error, std::move(message), {}}; }
};

// One command call from a page. `reply` takes exactly one answer.
struct CommandRequest {
  std::string command;
  bool raw = false;   // the body is raw bytes (then `bytes`), else a JSON value (then `json`)
  JsonDocument json;  // null when absent
  Bytes bytes;
  Headers headers;
  std::string window_label;  // taken from the calling web view, never from the page
  std::string origin;        // the calling page's origin, as its request carried it
  HostHandle handle;
  std::function<void(CommandReply)> reply;
};

// The framework's own error texts.
std::string command_not_found_error(std::string_view command);
std::string invalid_args_error(std::string_view command, std::string_view key, std::string_view reason);
std::string not_allowed_error(std::string_view command);
// A defined command that this host cannot carry out.
std::string not_supported_error(std::string_view command);

// The application's handler of every command without the "plugin:" form. It answers and returns
// true, or returns false without answering and the framework answers "not found".
using CommandHandler = std::function<bool(CommandRequest&)>;

// A framework or plugin command ("plugin:<area>|<command>"); it always answers.
using FrameworkCommand = std::function<void(CommandRequest&)>;

}  // namespace host
