/*
 * Reads the open_note_window command's arguments one by one and answers with the first reader's
 * error. When all arguments read, it passes them to open_note_window and turns that outcome into a
 * null reply or an error.
 */
#include "commands/note_window_command.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "note_windows/note_window.h"

namespace quillet {

host::CommandReply open_note_window_command(host::CommandRequest& request) {
  host::Result<std::string> id = read_text(request, "id");
  if (!id) return host::CommandReply::error(id.error());
  // The window "note-" would show the board's page: a second board.
  if (id.value().empty())
    return host::CommandReply::error(
        host::invalid_args_error(request.command, "id", "an empty string, expected a note id"));
  host::Result<std::optional<bool>> on_top = read_optional_flag(request, "alwaysOnTop");
  if (!on_top) return host::CommandReply::error(on_top.error());
  host::Result<std::optional<Geo>> geo = read_optional_geo(request, "geo");
  if (!geo) return host::CommandReply::error(geo.error());
  host::Result<std::optional<bool>> collapsed = read_optional_flag(request, "collapsed");
  if (!collapsed) return host::CommandReply::error(collapsed.error());
  // A missing flag or geo stays an empty optional here; open_note_window picks the defaults.
  return reply_null(open_note_window(request.handle, id.value(), on_top.value(), geo.value(), collapsed.value()));
}

}  // namespace quillet
