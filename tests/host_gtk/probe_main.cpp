// A small program on the GTK host for end-to-end tests of the backend.
// Options: --page=<app-relative url> (default index.html), --log=<file> (run events, one per line, and
// the lines pages send with the "log" command),
// --restart-once=<marker file> (restart during setup unless the marker exists, then exit with status 3).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "host/app.h"
#include "host/gtk_backend.h"
#include "probe_assets.h"
#include "probe_commands.h"

namespace {

// Returns what follows the first argument that starts with name, or fallback when none does; later
// repeats are ignored, and since name includes the '=', a bare --log= gives an empty string, not
// the fallback.
std::string option(const std::vector<std::string>& args, std::string_view name, std::string fallback) {
  for (const std::string& arg : args)
    if (arg.starts_with(name)) return arg.substr(name.size());
  return fallback;
}

// One board window labelled main shows the given page; pages in windows matching the patterns get
// the event plugin commands and the window commands listed in WINDOW_COMMANDS.
host::AppContext probe_context(std::string page) {
  host::AppContext context;
  context.identity = {"Quillet Probe", "host_gtk_probe", "0.1.4", "com.quillet.probe"};
  context.package.major = 0;
  context.package.minor = 1;
  context.package.patch = 4;
  host::WindowConfig board;
  board.label = "main";
  board.url = std::move(page);
  board.options.title = "Probe Board";
  board.options.width = 640;
  board.options.height = 480;
  board.options.min_width = 400;
  board.options.min_height = 300;
  context.windows.push_back(board);
  context.capabilities.window_patterns = {"main", "note-*"};
  context.capabilities.granted = {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
                                  "plugin:event|emit_to"};
  // Each window command becomes a grant of its own, e.g. set_size becomes plugin:window|set_size.
  for (std::string_view command : probe::WINDOW_COMMANDS)
    context.capabilities.granted.insert("plugin:window|" + std::string(command));
  context.assets = probe::probe_assets();
  return context;
}

// Turns a run event into the single log line tests match on, such as "window main focused" or
// "exit 3"; any event not matched above is logged as open-urls.
std::string describe(const host::RunEvent& event) {
  if (std::holds_alternative<host::ReadyEvent>(event)) return "ready";
  if (const auto* w = std::get_if<host::WindowEvent>(&event)) {
    const char* kinds[] = {"close-requested", "destroyed", "focused", "unfocused", "moved", "resized"};
    // The kind's integer value indexes this table, so its order must follow the order of the
    // window event kinds.
    return "window " + w->label + " " + kinds[static_cast<int>(w->kind)];
  }
  if (const auto* r = std::get_if<host::ExitRequestedEvent>(&event))
    return "exit-requested " + (r->code ? std::to_string(*r->code) : std::string("none"));
  if (const auto* e = std::get_if<host::ExitEvent>(&event)) return "exit " + std::to_string(e->code);
  return "open-urls";
}

}  // namespace

int main() {
  std::vector<std::string> args = host::process_args();
  // Opened for appending, so several runs can share one log file; without --log the lines go to
  // /dev/null.
  std::ofstream log(option(args, "--log=", "/dev/null"), std::ios::app);

  host::AppBuilder builder(host::make_gtk_backend());
  std::string restart_marker = option(args, "--restart-once=", "");
  builder
      .invoke_handler([&log](host::CommandRequest& request) {
        // Only log is handled here; every other command goes to the probe commands, and their
        // result is this handler's result.
        if (request.command != "log") return probe::handle_command(request);
        const auto& args = request.json;
        if (!request.raw && args.IsObject() && args.HasMember("line") && args["line"].IsString())
          log << args["line"].GetString() << std::endl;
        request.reply(host::CommandReply::null());
        return true;
      })
      .setup([restart_marker](const host::HostHandle& handle) -> host::Result<void> {
        // Sent before any page exists: the page must still receive them once it listens.
        (void)handle.emit_to("main", "early-event", R"({"n":1})");
        (void)handle.emit_to_all("early-all", R"("to every page")");
        // With a marker file given, the first run writes it and restarts; the restarted run finds
        // it and exits with status 3, so a test can tell the restart happened.
        if (!restart_marker.empty()) {
          if (std::filesystem::exists(restart_marker)) {
            handle.exit(3);
          } else {
            std::ofstream(restart_marker) << "restarted";
            handle.restart();
          }
        }
        return {};
      });
  builder.exit_on_signals();
  host::Result<host::App> app = builder.build(probe_context(option(args, "--page=", "index.html")));
  if (!app) {
    std::fprintf(stderr, "error while building the probe: %s\n", app.error().c_str());
    return 1;
  }
  // Every run event is logged; the value run returns becomes the process's exit status.
  return app.value().run(
      [&log](const host::HostHandle&, const host::RunEvent& event) { log << describe(event) << std::endl; });
}
