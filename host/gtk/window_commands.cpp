/*
 * Registers window commands under "plugin:window|<name>": each handler looks up the calling window
 * by the request's label and either answers with an error or runs the body with that window.
 */
#include "window_commands.h"

#include <string>

#include "gtk_host.h"

namespace host::gtk {

void add_window_command(FrameworkCommands& commands, GtkHost& host, std::string_view name, WindowCommand body) {
  // The host is captured by reference, so it must outlive the command table.
  commands["plugin:window|" + std::string(name)] = [&host, body = std::move(body)](CommandRequest& request) {
    HostWindow* window = host.find(request.window_label);
    if (window == nullptr) return request.reply(CommandReply::error("window not found: " + request.window_label));
    body(request, *window);
  };
}

void add_window_commands(FrameworkCommands& commands, GtkHost& host) {
  add_window_actions(commands, host);
  add_window_queries(commands, host);
}

}  // namespace host::gtk
