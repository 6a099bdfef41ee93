#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/command.h"
#include "host/host_handle.h"
#include "host/result.h"

namespace host {

// What a plugin sees while the application is built.
struct BuildContext {
  HostHandle handle;
  const std::vector<std::string>& args;  // launch arguments, the program path first
  const std::filesystem::path& cwd;
};

// A plugin decides during the build whether the process goes on or ends (with this status).
struct BuildStep {
  bool end_process = false;
  int exit_code = 0;

  static BuildStep proceed() { return {}; }
  static BuildStep end(int code) { return {true, code}; }
};

// Framework commands by full name ("plugin:<area>|<command>").
using FrameworkCommands = std::map<std::string, FrameworkCommand, std::less<>>;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Runs while the application is built, in registration order.
  virtual Result<BuildStep> setup(BuildContext&) { return BuildStep::proceed(); }
  virtual void add_commands(FrameworkCommands&) {}
  // The run loop is ready (after the configured windows exist, before the setup step).
  virtual void on_ready(const HostHandle&) {}
  // The run loop has ended.
  virtual void on_exit(const HostHandle&) {}
};

}  // namespace host
