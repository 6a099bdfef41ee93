// A windowless program on the GTK host with the global-shortcut plugin, for tests under Xvfb.
// Options: --shortcut=<modifiers>,<key> (repeatable, numbers in C notation) registers each in the
// setup step; --thread registers them from a worker thread instead; --exit-after-release ends the
// program with status 0 after the first release.
// Prints "registered <id>", "not registered <id>: <error>", "pressed <id>", "released <id>", one per line.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/app.h"
#include "host/gtk_backend.h"
#include "host/plugins.h"
#include "host/shortcut.h"

namespace {

std::mutex print_mutex;

void print(const std::string& line) {
  std::lock_guard lock(print_mutex);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

std::vector<host::Shortcut> shortcuts(const std::vector<std::string>& args) {
  std::vector<host::Shortcut> out;
  for (const std::string& arg : args) {
    if (!arg.starts_with("--shortcut=")) continue;
    char* end = nullptr;
    unsigned long modifiers = std::strtoul(arg.c_str() + 11, &end, 0);
    unsigned long key = std::strtoul(end + 1, nullptr, 0);
    out.push_back(host::Shortcut::make(static_cast<std::uint32_t>(modifiers), static_cast<std::uint32_t>(key)));
  }
  return out;
}

bool has(const std::vector<std::string>& args, std::string_view flag) {
  for (const std::string& arg : args)
    if (arg == flag) return true;
  return false;
}

void register_all(const host::HostHandle& handle, const std::vector<host::Shortcut>& list) {
  for (const host::Shortcut& shortcut : list) {
    host::Result<void> result = host::register_shortcut(handle, shortcut);
    print(result ? "registered " + hex(shortcut.id) : "not registered " + hex(shortcut.id) + ": " + result.error());
  }
}

}  // namespace

int main() {
  std::vector<std::string> args = host::process_args();
  std::vector<host::Shortcut> list = shortcuts(args);
  bool from_thread = has(args, "--thread");
  bool exit_after_release = has(args, "--exit-after-release");

  host::AppBuilder builder(host::make_gtk_backend());
  builder.plugin(host::global_shortcut_plugin(
      [exit_after_release](const host::HostHandle& handle, const host::Shortcut& shortcut, host::ShortcutEvent event) {
        bool pressed = event.state == host::ShortcutState::Pressed;
        print((pressed ? "pressed " : "released ") + hex(shortcut.id));
        if (!pressed && exit_after_release) handle.exit(0);
      }));
  builder.setup([list, from_thread](const host::HostHandle& handle) -> host::Result<void> {
    if (from_thread) {
      std::thread([handle, list] { register_all(handle, list); }).detach();
    } else {
      register_all(handle, list);
    }
    return {};
  });
  host::AppContext context;
  context.identity = {"Shortcut Probe", "shortcut_probe", "0.1.4", "com.quillet.shortcutprobe"};
  host::Result<host::App> app = builder.build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "error while building the probe: %s\n", app.error().c_str());
    return 1;
  }
  return app.value().run([](const host::HostHandle&, const host::RunEvent&) {});
}
