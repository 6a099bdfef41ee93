#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/plugins.h"

namespace quillet {

// Makers of the framework plugins that start-up registers (the real ones in the program).
struct StartupPlugins {
  std::function<std::unique_ptr<host::Plugin>(host::SecondInstanceFn)> single_instance;
  std::function<std::unique_ptr<host::Plugin>()> process;
  std::function<std::unique_ptr<host::Plugin>()> dialog;
  std::function<std::unique_ptr<host::Plugin>()> opener;
};

// Registers, in order, the plugins, the managed states, the command handler and the setup step.
void configure_app(host::AppBuilder& builder, const StartupPlugins& plugins);

// The setup step: hands the launch arguments to the open-files handler. Always succeeds.
host::Result<void> app_setup(const host::HostHandle& handle);

// The launch arguments after the program path, unchanged and in order, as UTF-8 text.
std::vector<std::string> launch_paths(const std::vector<std::string>& args);

}  // namespace quillet
