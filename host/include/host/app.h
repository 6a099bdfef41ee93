#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app_context.h"
#include "host/backend.h"
#include "host/command.h"
#include "host/host_handle.h"
#include "host/plugin.h"
#include "host/run_event.h"
#include "host/state.h"

namespace host {

using SetupFn = std::function<Result<void>(const HostHandle&)>;
using RunCallback = std::function<void(const HostHandle&, const RunEvent&)>;

// Everything the running application shares between the backend, plugins and handles.
struct AppShared {
  AppContext context;
  StateRegistry states;
  std::vector<std::unique_ptr<Plugin>> plugins;
  FrameworkCommands framework_commands;
  CommandHandler command_handler;
  SetupFn setup;
  RunCallback run_callback;
  std::unique_ptr<Backend> backend;
  std::filesystem::path data_dir;
  std::vector<std::string> args;
  std::vector<std::string> restart_args;  // what a restart starts the program with, the program path first
  std::filesystem::path cwd;
  bool exit_on_signals = false;
  std::weak_ptr<AppShared> self;

  HostHandle handle() { return HostHandle(self.lock()); }

  // Routes one page call: "plugin:" commands through the capability set to the framework's
  // commands, everything else to the application's handler. Answers exactly once.
  void dispatch(CommandRequest& request);
  // The run loop is ready: plugins, then the setup step, then the ready event.
  void ready();
  void run_event(const RunEvent& event);
};

class App {
 public:
  explicit App(std::shared_ptr<AppShared> shared, std::optional<int> ended = std::nullopt)
      : shared_(std::move(shared)), ended_(ended) {}
  HostHandle handle() const { return shared_->handle(); }
  // Set when a plugin ended the process during the build (a second launch).
  std::optional<int> ended() const { return ended_; }
  // Runs the loop until it ends and returns the exit status (at once when ended()).
  int run(RunCallback callback);

 private:
  std::shared_ptr<AppShared> shared_;
  std::optional<int> ended_;
};

class AppBuilder {
 public:
  explicit AppBuilder(std::unique_ptr<Backend> backend);

  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  template <class T, class... Args>
  AppBuilder& manage_state(Args&&... args) {
    if (!shared_->states.emplace<T>(std::forward<Args>(args)...)) duplicate_state_ = true;
    return *this;
  }
  AppBuilder& invoke_handler(CommandHandler handler);
  AppBuilder& setup(SetupFn setup);
  // Defaults: the process's own arguments and working directory.
  AppBuilder& args(std::vector<std::string> args);
  // Defaults to the launch arguments.
  AppBuilder& restart_args(std::vector<std::string> args);
  AppBuilder& cwd(std::filesystem::path cwd);
  // Defaults to the per-user data folder joined with the identifier.
  AppBuilder& data_dir(std::filesystem::path dir);
  // SIGTERM, SIGINT and SIGHUP end the run loop as HostHandle::exit(0) does, each page finishing
  // its pending calls first; without this they end the process at once.
  AppBuilder& exit_on_signals();

  // Sets up the plugins in order, then the backend.
  Result<App> build(AppContext context);

 private:
  std::shared_ptr<AppShared> shared_;
  bool duplicate_state_ = false;
  bool args_set_ = false, restart_args_set_ = false, cwd_set_ = false, data_dir_set_ = false;
};

// $XDG_DATA_HOME (else ~/.local/share) joined with the identifier.
std::filesystem::path default_app_data_dir(std::string_view identifier);
// The launch arguments of this process (from /proc/self/cmdline).
std::vector<std::string> process_args();

}  // namespace host
