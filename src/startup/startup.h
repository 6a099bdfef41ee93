#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/plugins.h"
#include "host/run_event.h"
#include "host/shortcut.h"

namespace quillet {

// Makers of the framework plugins that start-up registers (the real ones in the program).
struct StartupPlugins {
  std::function<std::unique_ptr<host::Plugin>(host::SecondInstanceFn)> single_instance;
  std::function<std::unique_ptr<host::Plugin>()> process;
  std::function<std::unique_ptr<host::Plugin>()> dialog;
  std::function<std::unique_ptr<host::Plugin>()> opener;
  std::function<std::unique_ptr<host::Plugin>(host::ShortcutHandler)> global_shortcut;
  std::function<std::unique_ptr<host::Plugin>()> updater;
};

// Registers, in order, the plugins, the managed states, the command handler and the setup step,
// and has the termination signals end the program in order.
void configure_app(host::AppBuilder& builder, const StartupPlugins& plugins);

// The setup step: registers the quick-capture shortcut (a refusal is reported on the standard
// error stream and start-up goes on), then hands the launch arguments to the open-files handler.
// Always succeeds.
host::Result<void> app_setup(const host::HostHandle& handle);

// The program's run events: file addresses handed over while running go to the open-files
// handler; at the end of the run loop the store's queued saves are finished.
void on_app_run_event(const host::HostHandle& handle, const host::RunEvent& event);

// The launch arguments after the program path, unchanged and in order, as UTF-8 text.
std::vector<std::string> launch_paths(const std::vector<std::string>& args);

// The launch arguments a restart starts the program with: all but the note files this launch
// named, which were handed over once.
std::vector<std::string> restart_args(const std::vector<std::string>& args);

}  // namespace quillet
