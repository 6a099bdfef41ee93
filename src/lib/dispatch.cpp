#include "lib/dispatch.h"

#include <string_view>

#include "lib/command_args.h"
#include "lib/command_reply.h"
#include "lib/file_bytes.h"
#include "lib/json_text.h"
#include "lib/note_window.h"
#include "lib/open_paths.h"

namespace quillet {

namespace {

// Each entry reads its arguments in order, runs its body and turns the outcome into the reply.
using CommandEntry = host::CommandReply (*)(host::CommandRequest&);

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

struct Command {
  std::string_view name;
  CommandEntry entry;
};

// The app's commands. The note store, note window and account commands join as their bodies
// are written; until then their names are answered as unknown.
constexpr Command kCommands[] = {
    {"take_pending_open", take_pending_open_command},
    {"read_file_bytes", read_file_bytes_command},
    {"write_file_bytes", write_file_bytes_command},
    {"open_note_window", open_note_window_command},
};

}  // namespace

bool dispatch_command(host::CommandRequest& request) {
  for (const Command& command : kCommands) {
    if (command.name == request.command) {
      request.reply(command.entry(request));
      return true;
    }
  }
  return false;
}

}  // namespace quillet
