#include "startup/startup.h"

#include <cstdio>

#include "capture/quick_capture.h"
#include "commands/dispatch.h"
#include "files/open_paths.h"
#include "files/pending_open.h"
#include "host/text.h"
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
  for (std::size_t i = 1; i < args.size(); ++i) paths.push_back(host::utf8_lossy(args[i]));
  return paths;
}

host::Result<void> app_setup(const host::HostHandle& handle) {
  host::Result<void> registered = host::register_shortcut(handle, QUICK_CAPTURE_SHORTCUT);
  if (!registered) std::fprintf(stderr, "quick capture shortcut not registered: %s\n", registered.error().c_str());
  handle_open_paths(handle, launch_paths(handle.launch_args()));
  return {};
}

}  // namespace quillet
