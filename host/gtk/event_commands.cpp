/*
 * Registers the four event commands in the framework table and keeps, under one mutex, the
 * listeners that each window's page asked for. listen stores the window label and event name and
 * replies with a fresh id. unlisten removes only the entry that matches all three. emit and
 * emit_to check name and payload for UTF-8, hand them to the host handle and reply null or its
 * error. drop_window clears every listener of a window at once.
 */
#include "event_commands.h"

#include <algorithm>

#include "command_args.h"
#include "host/text.h"

namespace host::gtk {

namespace {

constexpr std::string_view LISTEN = "plugin:event|listen";
constexpr std::string_view UNLISTEN = "plugin:event|unlisten";
constexpr std::string_view EMIT = "plugin:event|emit";
constexpr std::string_view EMIT_TO = "plugin:event|emit_to";

// A page takes nothing but UTF-8: an event with other text in its name or payload would never arrive.
Error not_utf8(const CommandRequest& request, const char* key) {
  return fail(invalid_args_error(request.command, key, "text that is not valid UTF-8"));
}

Result<std::string> event_arg(const CommandRequest& request) {
  Result<std::string> event = string_arg(request, "event");
  if (event && !is_utf8(event.value())) return not_utf8(request, "event");
  return event;
}

Result<std::string> payload_arg(const CommandRequest& request) {
  const JsonValue* payload = optional_arg(request, "payload");
  // A missing payload is sent as the JSON text null, so the page always receives a value.
  if (payload == nullptr) return std::string("null");
  // The payload is written out again from the parsed request and only then checked as text.
  Result<std::string> text = to_json(*payload);
  if (text && !is_utf8(text.value())) return not_utf8(request, "payload");
  return text;
}

void reply_done(CommandRequest& request, const Result<void>& sent) {
  request.reply(sent ? CommandReply::null() : CommandReply::error(sent.error()));
}

}  // namespace

std::uint64_t Subscriptions::add(std::string label, std::string event) {
  std::lock_guard lock(mutex_);
  // Ids start at 1 and only grow, so the id of a removed listener is not handed out again.
  std::uint64_t id = next_id_++;
  entries_.push_back({std::move(label), std::move(event), id});
  return id;
}

void Subscriptions::remove(std::string_view label, std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  // A page can only remove its own listener for that event. A triple that matches nothing removes
  // nothing, and the command still replies null.
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id && e.label == label && e.event == event; });
}

void Subscriptions::drop_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.label == label; });
}

void add_event_commands(FrameworkCommands& commands, Subscriptions& subscriptions) {
  commands[std::string(LISTEN)] = [&subscriptions](CommandRequest& request) {
    Result<std::string> event = string_arg(request, "event");
    if (!event) return request.reply(CommandReply::error(event.error()));
    std::uint64_t id = subscriptions.add(request.window_label, std::move(event).value());
    request.reply(CommandReply::json(std::to_string(id)));
  };
  commands[std::string(UNLISTEN)] = [&subscriptions](CommandRequest& request) {
    Result<std::string> event = string_arg(request, "event");
    if (!event) return request.reply(CommandReply::error(event.error()));
    // eventId must be present and an unsigned 64-bit integer; a negative number or a string fails
    // as invalid args.
    if (!request.json.HasMember("eventId"))
      return request.reply(CommandReply::error(invalid_args_error(UNLISTEN, "eventId", "missing required key")));
    const JsonValue& id = request.json["eventId"];
    if (!id.IsUint64())
      return request.reply(CommandReply::error(invalid_args_error(UNLISTEN, "eventId", "expected a listener id")));
    subscriptions.remove(request.window_label, event.value(), id.GetUint64());
    request.reply(CommandReply::null());
  };
  commands[std::string(EMIT)] = [](CommandRequest& request) {
    Result<std::string> event = event_arg(request);
    if (!event) return request.reply(CommandReply::error(event.error()));
    Result<std::string> payload = payload_arg(request);
    if (!payload) return request.reply(CommandReply::error(payload.error()));
    // The handle's result becomes the reply: null when it was sent, its error otherwise.
    reply_done(request, request.handle.emit_to_all(event.value(), std::move(payload).value()));
  };
  commands[std::string(EMIT_TO)] = [](CommandRequest& request) {
    // The target is read first, so a request that lacks both target and event reports the target.
    Result<std::string> target = string_arg(request, "target");
    if (!target) return request.reply(CommandReply::error(target.error()));
    Result<std::string> event = event_arg(request);
    if (!event) return request.reply(CommandReply::error(event.error()));
    Result<std::string> payload = payload_arg(request);
    if (!payload) return request.reply(CommandReply::error(payload.error()));
    reply_done(request, request.handle.emit_to(target.value(), event.value(), std::move(payload).value()));
  };
}

}  // namespace host::gtk
