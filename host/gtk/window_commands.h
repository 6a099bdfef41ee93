#pragma once

#include <functional>
#include <string_view>

#include "host/plugin.h"

namespace host::gtk {

class GtkHost;
struct HostWindow;

// The window area's commands ("plugin:window|..."), each acting on the calling window. The ipc
// scheme hands commands over on the main thread, so the bodies use GTK directly.
void add_window_commands(FrameworkCommands& commands, GtkHost& host);

// The parts of the above, by kind.
void add_window_actions(FrameworkCommands& commands, GtkHost& host);
void add_window_queries(FrameworkCommands& commands, GtkHost& host);

using WindowCommand = std::function<void(CommandRequest&, HostWindow&)>;
// Registers "plugin:window|<name>" to run `body` with the calling window.
void add_window_command(FrameworkCommands& commands, GtkHost& host, std::string_view name, WindowCommand body);

}  // namespace host::gtk
