/*
 * Builds and runs the application. The configuration is made first on a large-stack thread; the
 * builder then gets the arguments, the restart arguments and the plugins. The built app's run loop
 * returns the code passed to std::exit. A failure to make the context or to build the app is
 * printed to standard error and ends the process.
 */
#include "startup/run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "config/app_context.h"
#include "files/open_paths.h"
#include "host/gtk_backend.h"
#include "host/plugins.h"
#include "startup/context_thread.h"
#include "startup/startup.h"

namespace quillet {

namespace {

// The configuration, made on a thread with a large stack; ends the process when that fails.
host::AppContext create_context() {
  std::optional<host::AppContext> context;
  host::Result<bool> done = run_on_context_thread([&] { context = make_app_context(); });
  if (!done) {
    std::fprintf(stderr, "%s\n", done.error().c_str());
    std::exit(EXIT_FAILURE);
  }
  // A thread that started but whose work threw, or left no context, exits with 101 rather than
  // EXIT_FAILURE, which keeps that case apart from a thread that never started.
  if (!done.value() || !context) {
    std::fputs("the generated configuration failed during its creation\n", stderr);
    std::exit(101);
  }
  return std::move(*context);
}

}  // namespace

void run() {
  host::AppBuilder builder(host::make_gtk_backend());
  std::vector<std::string> args = host::process_args();
  // restart_args reads `args` before the builder's args call takes it over.
  builder.restart_args(restart_args(args)).args(std::move(args));
  configure_app(builder, StartupPlugins{.single_instance = host::single_instance_plugin,
                                        .process = host::process_plugin,
                                        .dialog = host::dialog_plugin,
                                        .opener = [] { return host::opener_plugin(); },
                                        .global_shortcut = host::global_shortcut_plugin,
                                        .updater = [] { return host::updater_plugin(); }});
  host::Result<host::App> app = builder.build(create_context());
  if (!app) {
    std::fprintf(stderr, "error while building Quillet: %s\n", app.error().c_str());
    std::exit(EXIT_FAILURE);
  }
  std::exit(app.value().run(on_app_run_event));
}

void app_main() { run(); }

}  // namespace quillet
