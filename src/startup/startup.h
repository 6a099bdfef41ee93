#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/plugins.h"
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

// The launch arguments after the program path, unchanged and in order, as UTF-8 text.
std::vector<std::string> launch_paths(const std::vector<std::string>& args);

}  // namespace quillet
