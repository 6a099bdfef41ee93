/*
 * Assembles and runs the host application around one AppShared state. AppBuilder collects the
 * backend, plugins, command handler, setup function and launch settings into that state. build
 * fills in any setting left unset, lets each plugin run its setup step (which may end the process
 * early), then initialises the backend. App::run hands the shared state to the backend and calls
 * every plugin's on_exit once the backend returns. The entry points for commands, startup and
 * events are dispatch, ready and run_event.
 */
#include "host/app.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace host {

namespace {

// The opener's URL scope, tested before open_url runs: the refusal's text, or none.
std::optional<std::string> opener_scope_refusal(const CapabilitySet& capabilities, const CommandRequest& request) {
  // A raw body, a non-object body and an object without "url" all get the same "missing required
  // key" refusal.
  if (request.raw || !request.json.IsObject() || !request.json.HasMember("url"))
    return invalid_args_error(OPEN_URL_COMMAND, "url", "missing required key");
  const JsonValue& url = request.json["url"];
  if (!json_is_text(url)) return invalid_args_error(OPEN_URL_COMMAND, "url", "expected a string");
  std::string_view text(url.GetString(), url.GetStringLength());
  // The URL passes if any scope pattern matches it; an empty scope refuses every URL.
  if (capabilities.url_in_opener_scope(text)) return std::nullopt;
  return "Not allowed to open url " + std::string(text);
}

}  // namespace

// Each failing check replies with an error and returns at once, so a request gets exactly one
// reply. Commands not prefixed "plugin:" go to the application's handler, and a missing handler or
// one returning false means "not found".
void AppShared::dispatch(CommandRequest& request) {
  std::string_view name = request.command;
  if (name.starts_with("plugin:")) {
    const CapabilitySet& capabilities = context.capabilities;
    if (!capabilities.allows(request.window_label, request.origin, name)) {
      request.reply(CommandReply::error(not_allowed_error(name)));
      return;
    }
    // The URL scope is checked here, before the implementation runs, so a granted open command
    // still cannot reach a URL outside the scope.
    if (name == OPEN_URL_COMMAND) {
      if (std::optional<std::string> refusal = opener_scope_refusal(capabilities, request)) {
        request.reply(CommandReply::error(std::move(*refusal)));
        return;
      }
    }
    auto it = framework_commands.find(name);
    // A command the capabilities define but no plugin implements is reported as unsupported, while
    // an unknown name is reported as not found.
    if (it == framework_commands.end()) {
      // Granted but without an implementation on this host: say so rather than pretend.
      request.reply(
          CommandReply::error(capabilities.defines(name) ? not_supported_error(name) : command_not_found_error(name)));
      return;
    }
    it->second(request);
    return;
  }
  if (!command_handler || !command_handler(request)) request.reply(CommandReply::error(command_not_found_error(name)));
}

// The order is plugins' on_ready, then setup, then ReadyEvent, so setup runs after the plugins are
// ready and the callback sees setup done.
void AppShared::ready() {
  HostHandle h = handle();
  for (auto& plugin : plugins) plugin->on_ready(h);
  if (setup) {
    Result<void> result = setup(h);
    (void)result;  // the setup step reports success; an error here is the application's to print
  }
  run_event(ReadyEvent{});
}

void AppShared::run_event(const RunEvent& event) {
  if (run_callback) run_callback(handle(), event);
}

int App::run(RunCallback callback) {
  // When a plugin ended the process during build, run returns that exit code without starting the
  // backend or storing the callback.
  if (ended_) return *ended_;
  shared_->run_callback = std::move(callback);
  int code = shared_->backend->run(*shared_);
  HostHandle h = shared_->handle();
  for (auto& plugin : shared_->plugins) plugin->on_exit(h);
  return code;
}

AppBuilder::AppBuilder(std::unique_ptr<Backend> backend) : shared_(std::make_shared<AppShared>()) {
  shared_->self = shared_;
  shared_->backend = std::move(backend);
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  // The plugin's commands enter the shared table as it is added, so they are in place before build
  // and any dispatch.
  plugin->add_commands(shared_->framework_commands);
  shared_->plugins.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  shared_->command_handler = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupFn setup) {
  shared_->setup = std::move(setup);
  return *this;
}

// The flag keeps build from replacing these args with the process's own, even when the given
// vector is empty; the other setters below use their flags the same way.
AppBuilder& AppBuilder::args(std::vector<std::string> args) {
  shared_->args = std::move(args);
  args_set_ = true;
  return *this;
}

AppBuilder& AppBuilder::restart_args(std::vector<std::string> args) {
  shared_->restart_args = std::move(args);
  restart_args_set_ = true;
  return *this;
}

AppBuilder& AppBuilder::cwd(std::filesystem::path cwd) {
  shared_->cwd = std::move(cwd);
  cwd_set_ = true;
  return *this;
}

AppBuilder& AppBuilder::data_dir(std::filesystem::path dir) {
  shared_->data_dir = std::move(dir);
  data_dir_set_ = true;
  return *this;
}

AppBuilder& AppBuilder::exit_on_signals() {
  shared_->exit_on_signals = true;
  return *this;
}

// The defaults are filled in this order because restart_args copies args only after args has been
// set or read from the process.
Result<App> AppBuilder::build(AppContext context) {
  if (duplicate_state_) return fail("state managed twice");
  shared_->context = std::move(context);
  if (!args_set_) shared_->args = process_args();
  if (!restart_args_set_) shared_->restart_args = shared_->args;
  if (!cwd_set_) {
    std::error_code ec;
    // A failed current_path leaves the path empty and the error is dropped.
    shared_->cwd = std::filesystem::current_path(ec);
  }
  if (!data_dir_set_) shared_->data_dir = default_app_data_dir(shared_->context.identity.identifier);

  BuildContext build{shared_->handle(), shared_->args, shared_->cwd};
  for (auto& plugin : shared_->plugins) {
    Result<BuildStep> step = plugin->setup(build);
    // The first plugin to fail stops the build, and its name prefixes the error.
    if (!step) return fail(std::string(plugin->name()) + ": " + step.error());
    // Ending the process here skips the remaining plugins and the backend init; App carries the
    // exit code to run.
    if (step.value().end_process) return App(shared_, step.value().exit_code);
  }
  Result<void> init = shared_->backend->init(*shared_);
  if (!init) return fail(init.error());
  return App(shared_);
}

// XDG_DATA_HOME counts only when it is absolute. Otherwise the base is HOME/.local/share, or
// "/.local/share" without HOME. For example, HOME=/home/u and identifier "notes" give
// /home/u/.local/share/notes.
std::filesystem::path default_app_data_dir(std::string_view identifier) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr ? home : "/") / ".local" / "share";
  }
  return base / std::string(identifier);
}

// /proc/self/cmdline ends each argument with a NUL. "a\0\0b\0" splits into "a", "" and "b": the
// final NUL adds no empty argument, because the loop stops at the end of the text. An unreadable
// file gives no arguments.
std::vector<std::string> process_args() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  return args;
}

}  // namespace host
