// Shows one file panel of the dialog plugin on the GTK host, from the board window, and prints
// the answer as "json <value>" or "error <text>" before it exits.
// Options: --command=open|save --args=<JSON arguments>
#include <cstdio>
#include <string>

#include "host/app.h"
#include "host/gtk_backend.h"
#include "host/plugins.h"

namespace {

// Returns what follows the first argument starting with name, or an empty string, so a missing
// --command gives plugin:dialog| with no name after it.
std::string option(const std::vector<std::string>& args, std::string_view name) {
  for (const std::string& arg : args)
    if (arg.starts_with(name)) return arg.substr(name.size());
  return "";
}

}  // namespace

int main() {
  std::vector<std::string> args = host::process_args();
  std::string command = "plugin:dialog|" + option(args, "--command=");
  std::string json = option(args, "--args=");

  host::AppContext context;
  context.identity = {"Dialog Probe", "dialog_probe", "0.1.4", "com.quillet.dialogprobe"};
  host::WindowConfig board;
  board.label = "main";
  board.url = "index.html";
  board.options.title = "Dialog Probe Board";
  context.windows.push_back(board);
  context.capabilities.window_patterns = {"main"};
  // Only the two dialog commands are granted, and only to the main window.
  context.capabilities.granted = {"plugin:dialog|open", "plugin:dialog|save"};

  host::AppBuilder builder(host::make_gtk_backend());
  // The call is made from setup and dispatched as if the main window's page had sent it from the
  // app origin.
  builder.plugin(host::dialog_plugin()).setup([command, json](const host::HostHandle& handle) -> host::Result<void> {
    host::CommandRequest request;
    request.command = command;
    request.window_label = "main";
    request.origin = std::string(host::APP_ORIGIN);
    request.handle = handle;
    // Without --args the body stays unparsed, as for a call with no arguments.
    if (!json.empty()) request.json.Parse(json.c_str(), json.size());
    // The reply prints its kind and text on one line, flushes so a reading test sees it before the
    // exit, and ends the program with status 0, after an error too.
    request.reply = [handle](host::CommandReply reply) {
      bool failed = reply.kind == host::CommandReply::Kind::Error;
      std::printf("%s %s\n", failed ? "error" : "json", reply.text.c_str());
      std::fflush(stdout);
      handle.exit(0);
    };
    handle.shared().dispatch(request);
    return {};
  });
  host::Result<host::App> app = builder.build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "error while building the probe: %s\n", app.error().c_str());
    return 1;
  }
  return app.value().run([](const host::HostHandle&, const host::RunEvent&) {});
}
