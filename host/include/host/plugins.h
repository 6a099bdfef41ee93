#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_handle.h"
#include "host/plugin.h"
#include "host/shortcut.h"

namespace host {

// The socket file, inside the per-user instance folder, at which the running instance listens.
inline constexpr std::string_view INSTANCE_SOCKET = "instance.sock";

// Called on a worker thread with a later launch's arguments (its program path first) and its
// working directory.
using SecondInstanceFn = std::function<void(const HostHandle&, std::vector<std::string> args, std::string cwd)>;

// Ends a later launch during the build (status 0) after handing its arguments and working
// directory to the running instance through INSTANCE_SOCKET.
std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceFn on_second_instance);

// "plugin:process|exit" and "plugin:process|restart".
std::unique_ptr<Plugin> process_plugin();

// "global-shortcut": X11 key grabs on the root window, none of its own; register_shortcut adds
// them, and their presses and releases reach `handler` on the main thread.
std::unique_ptr<Plugin> global_shortcut_plugin(ShortcutHandler handler);

}  // namespace host
