/*
 * Wires start-up: plugin registration in a fixed order, managed states, command dispatch and the
 * setup step. Helpers split the launch arguments into paths to open now and arguments a restart
 * keeps. At setup the quick-capture shortcut is registered best-effort and the launch paths go to
 * the open-files handler; at exit the queued saves are finished.
 */
#include "startup/startup.h"

#include <cstdio>
#include <variant>

#include "capture/quick_capture.h"
#include "commands/dispatch.h"
#include "files/note_extension.h"
#include "files/open_paths.h"
#include "files/pending_open.h"
#include "host/text.h"
#include "store/note_store.h"
#include "store/store.h"

namespace quillet {

void configure_app(host::AppBuilder& builder, const StartupPlugins& plugins) {
  // First, so a second launch hands over and ends before anything else is set up.
  builder.plugin(plugins.single_instance(on_second_instance));
  builder.plugin(plugins.dialog());
  builder.manage_state<PendingOpen>();
  builder.manage_state<Store>();
  builder.plugin(plugins.opener());
  builder.plugin(plugins.updater());
  builder.plugin(plugins.process());
  builder.plugin(plugins.global_shortcut(quick_capture));
  builder.invoke_handler(dispatch_command);
  builder.setup(app_setup);
  // The end of a session or a kill from the shell keeps the typing of every open note.
  builder.exit_on_signals();
}

std::vector<std::string> launch_paths(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  // Index 0 is the program path and is skipped, so {prog, x, y} gives {x, y}; an argument list of
  // one or none gives an empty list.
  for (std::size_t i = 1; i < args.size(); ++i) paths.push_back(host::utf8_lossy(args[i]));
  return paths;
}

std::vector<std::string> restart_args(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (i == 0 || !has_note_extension(host::utf8_lossy(args[i]))) kept.push_back(args[i]);
  return kept;
}

host::Result<void> app_setup(const host::HostHandle& handle) {
  host::Result<void> registered = host::register_shortcut(handle, QUICK_CAPTURE_SHORTCUT);
  if (!registered) std::fprintf(stderr, "quick capture shortcut not registered: %s\n", registered.error().c_str());
  handle_open_paths(handle, launch_paths(handle.launch_args()));
  return {};
}

void on_app_run_event(const host::HostHandle& handle, const host::RunEvent& event) {
  // The exit event goes only to finish_saves and is not passed on to on_run_event.
  if (std::holds_alternative<host::ExitEvent>(event)) return finish_saves(handle);
  on_run_event(handle, event);
}

}  // namespace quillet
