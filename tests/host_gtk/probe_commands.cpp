/*
 * Dispatches probe commands by name to small handlers, so end-to-end tests can exercise JSON and
 * raw calls, header reading, event emission and window operations. handle_command compares the
 * command name with each known name and returns false for any other, leaving that request
 * unanswered here. Each handled request gets exactly one reply through request.reply, either a
 * JSON value, raw bytes or an error text. The touch and touched commands share one process-wide
 * list of names behind a mutex, so touches from several pages or threads are appended and listed
 * consistently.
 */
#include "probe_commands.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/window.h"

namespace probe {

namespace {

// Held by both touch and touched, so a listing never sees a half-finished append.
std::mutex touched_mutex;
// Names given by touch, in call order, kept for the whole process; duplicates and empty names are
// kept as they come.
std::vector<std::string> touched_by;

// Returns the string under key, or an empty string when the body is raw, not an object, lacks the
// key or holds a non-string there, so callers cannot tell a missing member from an explicit empty
// one.
std::string member_string(const host::CommandRequest& request, const char* key) {
  if (request.raw || !request.json.IsObject() || !request.json.HasMember(key) || !request.json[key].IsString())
    return {};
  return request.json[key].GetString();
}

// Answers body bytes prefixed with the x-tag header, so both directions and the header are seen.
void echo_bytes(host::CommandRequest& request) {
  // Only raw bodies are echoed; a JSON call is refused.
  if (!request.raw) return request.reply(host::CommandReply::error("expected raw bytes"));
  auto tag = request.headers.find("x-tag");
  // With header x-tag: t and body bytes 01 02 the answer is the bytes of t: followed by 01 02;
  // without the header it starts with none:.
  std::string prefix = (tag == request.headers.end() ? std::string("none") : tag->second) + ":";
  host::Bytes answer(prefix.begin(), prefix.end());
  answer.insert(answer.end(), request.bytes.begin(), request.bytes.end());
  request.reply(host::CommandReply::raw(std::move(answer)));
}

void emit(host::CommandRequest& request) {
  std::string event = member_string(request, "event");
  // A payload member is serialised back to JSON text, so {"n":1} arrives as {"n":1}; without one
  // the event carries the JSON literal null.
  std::string payload = request.json.HasMember("payload") ? host::to_json(request.json["payload"]).value() : "null";
  // Only a literal true selects the worker thread; any other value emits on the calling thread.
  bool other_thread = request.json.HasMember("thread") && request.json["thread"].IsTrue();
  host::HostHandle handle = request.handle;
  if (other_thread) {
    // Handle, event and payload are captured by value; the worker's send result is dropped and the
    // reply below goes out at once, so the caller learns nothing of whether this emit reached a
    // page.
    std::thread([handle, event, payload] { (void)handle.emit_to_all(event, payload); }).detach();
  } else {
    host::Result<void> sent = handle.emit_to_all(event, payload);
    if (!sent) return request.reply(host::CommandReply::error(sent.error()));
  }
  request.reply(host::CommandReply::null());
}

void resize(host::CommandRequest& request) {
  const auto& args = request.json;
  // Both sides must be unsigned JSON integers; negative, fractional or missing values all get the
  // same error.
  if (request.raw || !args.IsObject() || !args.HasMember("w") || !args.HasMember("h") || !args["w"].IsUint() ||
      !args["h"].IsUint())
    return request.reply(host::CommandReply::error("expected w and h"));
  // Resizes the window the call came from, not one named in the arguments.
  auto window = request.handle.get_window(request.window_label);
  if (!window) return request.reply(host::CommandReply::error("no window"));
  host::Result<void> done = window->apply(host::WindowOp::set_size(args["w"].GetUint(), args["h"].GetUint()));
  request.reply(done ? host::CommandReply::null() : host::CommandReply::error(done.error()));
}

// True only for a literal true; false, null, absent members and raw bodies all give false.
bool member_bool(const host::CommandRequest& request, const char* key) {
  return !request.raw && request.json.IsObject() && request.json.HasMember(key) && request.json[key].IsTrue();
}

// Missing, non-integer or raw inputs read as 0, so window_op without a or b uses 0 for them.
std::int64_t member_int(const host::CommandRequest& request, const char* key) {
  if (request.raw || !request.json.IsObject() || !request.json.HasMember(key) || !request.json[key].IsInt64()) return 0;
  return request.json[key].GetInt64();
}

// A window with the options of a note window: {label, page?, visible?, alwaysOnTop?}.
void open_window(host::CommandRequest& request) {
  // The sizes and options are the ones the note window tests expect from open_note_window: 320 by
  // 340, minimum 220 by 44, no decorations.
  host::WindowOptions options;
  options.title = member_string(request, "title");
  options.width = 320;
  options.height = 340;
  options.min_width = 220;
  options.min_height = 44;
  options.decorations = false;
  options.always_on_top = member_bool(request, "alwaysOnTop");
  // Hidden unless the caller passes visible true, so such a window stays unseen until a show op.
  options.visible = member_bool(request, "visible");
  std::string page = member_string(request, "page");
  auto built =
      request.handle.build_window(member_string(request, "label"), page.empty() ? "index.html" : page, options);
  request.reply(built ? host::CommandReply::null() : host::CommandReply::error(built.error()));
}

// {label, op, a?, b?} with op one of unminimize, show, set_focus, set_size, set_position, destroy.
void window_op(host::CommandRequest& request) {
  // The window is looked up before op is checked, so an unknown label is reported even when op is
  // unknown too.
  auto window = request.handle.get_window(member_string(request, "label"));
  if (!window) return request.reply(host::CommandReply::error("no window"));
  std::string op = member_string(request, "op");
  auto a = member_int(request, "a"), b = member_int(request, "b");
  std::optional<host::WindowOp> chosen;
  if (op == "unminimize") chosen = host::WindowOp::unminimize();
  if (op == "show") chosen = host::WindowOp::show();
  if (op == "set_focus") chosen = host::WindowOp::set_focus();
  if (op == "destroy") chosen = host::WindowOp::destroy();
  if (op == "set_size") chosen = host::WindowOp::set_size(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
  if (op == "set_position")
    chosen = host::WindowOp::set_position(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
  // Any op string not matched above, including an empty one, is refused before the window is
  // touched.
  if (!chosen) return request.reply(host::CommandReply::error("unknown op"));
  host::Result<void> done = window->apply(*chosen);
  request.reply(done ? host::CommandReply::null() : host::CommandReply::error(done.error()));
}

}  // namespace

// Returns true once the request has been answered, false only for a name it does not know.
bool handle_command(host::CommandRequest& request) {
  const std::string& name = request.command;
  if (name == "echo") {
    // Echoes the JSON arguments back serialised; a raw call answers with the JSON string "raw"
    // instead of its bytes.
    request.reply(host::CommandReply::json(request.raw ? "\"raw\"" : host::to_json(request.json).value()));
  } else if (name == "echo_bytes") {
    echo_bytes(request);
  } else if (name == "fail") {
    request.reply(host::CommandReply::error("probe failure"));
  } else if (name == "emit") {
    emit(request);
  } else if (name == "touch") {
    std::lock_guard lock(touched_mutex);
    touched_by.push_back(member_string(request, "who"));
    request.reply(host::CommandReply::null());
  } else if (name == "touched") {
    std::lock_guard lock(touched_mutex);
    std::string list = "[";
    // Builds the JSON array by hand, escaping each name with json_string: touches by a then b give
    // ["a","b"], no touches give [].
    for (std::size_t i = 0; i < touched_by.size(); ++i) list += (i ? "," : "") + host::json_string(touched_by[i]);
    request.reply(host::CommandReply::json(list + "]"));
  } else if (name == "resize") {
    resize(request);
  } else if (name == "open_window") {
    open_window(request);
  } else if (name == "window_op") {
    window_op(request);
  } else if (name == "whoami") {
    // Lets a page learn the label of the window it runs in, as a JSON string.
    request.reply(host::CommandReply::json(host::json_string(request.window_label)));
  } else {
    return false;
  }
  return true;
}

}  // namespace probe
