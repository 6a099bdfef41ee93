#include "event_commands.h"

#include <algorithm>

namespace host::gtk {

namespace {

constexpr std::string_view LISTEN = "plugin:event|listen";
constexpr std::string_view UNLISTEN = "plugin:event|unlisten";

// The string member `key` of the request's JSON object, or the argument error's text.
Result<std::string> string_arg(const CommandRequest& request, std::string_view command, const char* key) {
  if (request.raw || !request.json.IsObject() || !request.json.HasMember(key))
    return fail(invalid_args_error(command, key, "missing required key"));
  const JsonValue& value = request.json[key];
  if (!value.IsString()) return fail(invalid_args_error(command, key, "expected a string"));
  return std::string(value.GetString(), value.GetStringLength());
}

}  // namespace

std::uint64_t Subscriptions::add(std::string label, std::string event) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = next_id_++;
  entries_.push_back({std::move(label), std::move(event), id});
  return id;
}

void Subscriptions::remove(std::string_view label, std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id && e.label == label && e.event == event; });
}

void Subscriptions::drop_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.label == label; });
}

void add_event_commands(FrameworkCommands& commands, Subscriptions& subscriptions) {
  commands[std::string(LISTEN)] = [&subscriptions](CommandRequest& request) {
    Result<std::string> event = string_arg(request, LISTEN, "event");
    if (!event) return request.reply(CommandReply::error(event.error()));
    std::uint64_t id = subscriptions.add(request.window_label, std::move(event).value());
    request.reply(CommandReply::json(std::to_string(id)));
  };
  commands[std::string(UNLISTEN)] = [&subscriptions](CommandRequest& request) {
    Result<std::string> event = string_arg(request, UNLISTEN, "event");
    if (!event) return request.reply(CommandReply::error(event.error()));
    if (!request.json.HasMember("eventId"))
      return request.reply(CommandReply::error(invalid_args_error(UNLISTEN, "eventId", "missing required key")));
    const JsonValue& id = request.json["eventId"];
    if (!id.IsUint64())
      return request.reply(CommandReply::error(invalid_args_error(UNLISTEN, "eventId", "expected a listener id")));
    subscriptions.remove(request.window_label, event.value(), id.GetUint64());
    request.reply(CommandReply::null());
  };
}

}  // namespace host::gtk
