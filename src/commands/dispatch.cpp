#include "commands/dispatch.h"

#include <optional>
#include <string>
#include <string_view>

#include "account/account_listener.h"
#include "account/account_secret.h"
#include "account/device_name.h"
#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "commands/note_window_command.h"
#include "files/file_bytes.h"
#include "files/json_text.h"
#include "files/open_paths.h"
#include "host/detached_thread.h"
#include "store/json_file_read.h"
#include "store/json_file_text.h"
#include "store/note_store.h"
#include "store/utf8_valid.h"

namespace quillet {

namespace {

// Each entry reads its arguments in order, runs its body and turns the outcome into the reply.
using CommandEntry = host::CommandReply (*)(host::CommandRequest&);
// An entry that answers later, through the request's reply, possibly from another thread.
using LaterEntry = void (*)(host::CommandRequest&);

// Text the store could write but never read back is refused like any other unfit argument.
host::CommandReply not_utf8(const host::CommandRequest& request, std::string_view key) {
  return host::CommandReply::error(host::invalid_args_error(request.command, key, "text that is not valid UTF-8"));
}

// A value the store's reader would refuse once it sits `depth` levels down in its file.
std::optional<host::CommandReply> too_deep(const host::CommandRequest& request, std::string_view key,
                                           const host::JsonValue& value, int depth) {
  int levels = MAX_JSON_NESTING - depth;
  if (host::json_depth_within(value, levels)) return std::nullopt;
  return host::CommandReply::error(host::invalid_args_error(
      request.command, key, "arrays and objects nested deeper than " + std::to_string(levels) + " levels"));
}

// Off the main thread: a large file takes long enough to hold up every window's calls, the saves
// of a sync among them.
void list_notes_command(host::CommandRequest& request) {
  auto list = [handle = request.handle, reply = request.reply] {
    auto text = list_notes_text(handle);
    reply(text ? host::CommandReply::json(std::move(text).value()) : host::CommandReply::error(text.error()));
  };
  if (!host::spawn_detached_thread(list)) list();
}

// Off the main thread, as list_notes: it waits for the saves before it.
void get_note_command(host::CommandRequest& request) {
  auto id = read_text(request, "id");
  if (!id) return request.reply(host::CommandReply::error(id.error()));
  auto get = [handle = request.handle, reply = request.reply, id = std::move(id).value()] {
    auto text = get_note_text(handle, id);
    reply(text ? host::CommandReply::json(std::move(text).value()) : host::CommandReply::error(text.error()));
  };
  if (!host::spawn_detached_thread(get)) get();
}

// Answers once the write holding the note is durable, so saves from several pages overlap.
void save_note_command(host::CommandRequest& request) {
  auto note = read_any(request, "note");
  if (!note) return request.reply(host::CommandReply::error(note.error()));
  // Inside the document's object and its `notes` array.
  if (auto refused = too_deep(request, "note", note.value(), 2)) return request.reply(std::move(*refused));
  if (!json_is_valid_utf8(note.value())) return request.reply(not_utf8(request, "note"));
  auto source = read_optional_text(request, "source");
  if (!source) return request.reply(host::CommandReply::error(source.error()));
  // "notes-changed" hands the source to every page, and a page takes nothing but UTF-8.
  if (source.value() && !is_valid_utf8(*source.value())) return request.reply(not_utf8(request, "source"));
  queue_save(request.handle, note.value(), std::move(source).value(),
             [reply = request.reply](const host::Result<void>& saved) { reply(reply_null(saved)); });
}

host::CommandReply delete_note_command(host::CommandRequest& request) {
  auto id = read_text(request, "id");
  if (!id) return host::CommandReply::error(id.error());
  return reply_null(delete_note(request.handle, id.value()));
}

host::CommandReply get_layout_command(host::CommandRequest& request) {
  return host::CommandReply::json(sorted_compact_json(get_layout(request.handle).document()));
}

host::CommandReply set_layout_entry_command(host::CommandRequest& request) {
  auto id = read_text(request, "id");
  if (!id) return host::CommandReply::error(id.error());
  if (!is_valid_utf8(id.value())) return not_utf8(request, "id");
  auto entry = read_any(request, "entry");
  if (!entry) return host::CommandReply::error(entry.error());
  if (auto refused = too_deep(request, "entry", entry.value(), 1)) return *refused;
  if (!json_is_valid_utf8(entry.value())) return not_utf8(request, "entry");
  return reply_null(set_layout_entry(request.handle, id.value(), entry.value()));
}

host::CommandReply take_pending_open_command(host::CommandRequest& request) {
  return host::CommandReply::json(json_string_array(take_pending_open(request.handle)));
}

host::CommandReply read_file_bytes_command(host::CommandRequest& request) {
  host::Result<std::string> path = read_text(request, "path");
  if (!path) return host::CommandReply::error(path.error());
  return reply_bytes(read_file_bytes(path.value()));
}

// Reads its raw body and header itself.
host::CommandReply write_file_bytes_command(host::CommandRequest& request) {
  return reply_null(write_file_bytes(request));
}

host::CommandReply account_listen_command(host::CommandRequest& request) {
  host::Result<std::uint16_t> port = account_listen(request.handle);
  if (!port) return host::CommandReply::error(port.error());
  return host::CommandReply::json(std::to_string(port.value()));
}

host::CommandReply account_get_secret_command(host::CommandRequest& request) {
  auto app_id = read_text(request, "appId");
  if (!app_id) return host::CommandReply::error(app_id.error());
  auto secret = get_account_secret(app_id.value());
  if (!secret) return host::CommandReply::error(secret.error());
  return host::CommandReply::json(secret.value() ? host::json_string(*secret.value()) : "null");
}

host::CommandReply account_set_secret_command(host::CommandRequest& request) {
  auto app_id = read_text(request, "appId");
  if (!app_id) return host::CommandReply::error(app_id.error());
  auto value = read_text(request, "value");
  if (!value) return host::CommandReply::error(value.error());
  // Stored bytes that are not UTF-8 could never be read back.
  if (!is_valid_utf8(value.value())) return not_utf8(request, "value");
  return reply_null(set_account_secret(app_id.value(), value.value()));
}

host::CommandReply account_delete_secret_command(host::CommandRequest& request) {
  auto app_id = read_text(request, "appId");
  if (!app_id) return host::CommandReply::error(app_id.error());
  return reply_null(delete_account_secret(app_id.value()));
}

host::CommandReply account_device_name_command(host::CommandRequest&) {
  return host::CommandReply::json(host::json_string(account_device_name()));
}

struct Command {
  std::string_view name;
  CommandEntry entry;
  LaterEntry later = nullptr;
};

// The app's commands.
constexpr Command kCommands[] = {
    {"list_notes", nullptr, list_notes_command},
    {"get_note", nullptr, get_note_command},
    {"save_note", nullptr, save_note_command},
    {"delete_note", delete_note_command},
    {"get_layout", get_layout_command},
    {"set_layout_entry", set_layout_entry_command},
    {"take_pending_open", take_pending_open_command},
    {"read_file_bytes", read_file_bytes_command},
    {"write_file_bytes", write_file_bytes_command},
    {"open_note_window", open_note_window_command},
    {"vt_account_listen", account_listen_command},
    {"vt_account_get_secret", account_get_secret_command},
    {"vt_account_set_secret", account_set_secret_command},
    {"vt_account_delete_secret", account_delete_secret_command},
    {"vt_account_device_name", account_device_name_command},
};

}  // namespace

bool dispatch_command(host::CommandRequest& request) {
  for (const Command& command : kCommands) {
    if (command.name == request.command) {
      if (command.later != nullptr) {
        command.later(request);
      } else {
        request.reply(command.entry(request));
      }
      return true;
    }
  }
  return false;
}

}  // namespace quillet
