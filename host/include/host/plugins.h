#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_handle.h"
#include "host/plugin.h"
#include "host/result.h"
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

// "plugin:updater|check", "download", "download_and_install" and "install": the feed, key and
// trust of the context's updater settings; network work runs off the main thread. An install
// replaces the running executable, or `install_target` when given.
std::unique_ptr<Plugin> updater_plugin();
std::unique_ptr<Plugin> updater_plugin(std::filesystem::path install_target);

// "plugin:process|exit" and "plugin:process|restart".
std::unique_ptr<Plugin> process_plugin();

// "global-shortcut": X11 key grabs on the root window, none of its own; register_shortcut adds
// them, and their presses and releases reach `handler` on the main thread.
std::unique_ptr<Plugin> global_shortcut_plugin(ShortcutHandler handler);
// Answers an asynchronous desktop request: nothing, or the failure's text.
using DesktopDone = std::function<void(Result<void>)>;

// What the opener asks of the desktop. Called on the main thread; `done` is called once.
struct DesktopOpener {
  // Opens the URI with the desktop's default handler.
  std::function<void(std::string uri, DesktopDone done)> launch_uri;
  // Asks the file manager to show the item selected in its folder.
  std::function<void(std::string path, DesktopDone done)> show_item;
  // Opens the folder with the desktop's default handler.
  std::function<void(std::string path, DesktopDone done)> open_folder;
};

// GIO: the default handler of the URI's scheme, and the org.freedesktop.FileManager1 D-Bus service.
DesktopOpener gio_desktop_opener();

// "plugin:opener|open_url" {url} and "plugin:opener|reveal_item_in_dir" {path}; the URL scope is
// the capability set's, tested before open_url runs. `open_path` has no implementation.
std::unique_ptr<Plugin> opener_plugin();
std::unique_ptr<Plugin> opener_plugin(DesktopOpener desktop);

// "plugin:dialog|open" and "plugin:dialog|save": the GTK file chooser, modal to the calling window.
std::unique_ptr<Plugin> dialog_plugin();

}  // namespace host
