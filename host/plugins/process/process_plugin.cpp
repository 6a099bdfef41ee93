/*
 * Registers the exit and restart commands. Each replies null to the page before it calls the
 * handle's exit or restart. Exit first reads an optional integer code.
 */
#include <memory>
#include <string>

#include "host/command.h"
#include "host/plugins.h"

namespace host {

namespace {

constexpr std::string_view kExit = "plugin:process|exit";
constexpr std::string_view kRestart = "plugin:process|restart";

// The optional `code` argument: 0 when absent or null.
Result<int> read_exit_code(const CommandRequest& request) {
  // A raw-byte payload is refused even though a missing code would mean 0.
  if (request.raw) return fail(invalid_args_error(kExit, "code", "expected a JSON value, got raw bytes"));
  // A body that is not an object, such as null or an array, counts as no code.
  if (!request.json.IsObject()) return 0;
  auto member = request.json.FindMember("code");
  if (member == request.json.MemberEnd() || member->value.IsNull()) return 0;
  // Values such as 1.5 or 4294967296 fail here.
  if (!member->value.IsInt()) return fail(invalid_args_error(kExit, "code", "expected a 32-bit integer"));
  return member->value.GetInt();
}

class ProcessPlugin : public Plugin {
 public:
  std::string_view name() const override { return "process"; }

  void add_commands(FrameworkCommands& commands) override {
    commands.emplace(std::string(kExit), [](CommandRequest& request) {
      Result<int> code = read_exit_code(request);
      if (!code) {
        request.reply(CommandReply::error(code.error()));
        return;
      }
      // Answered first: the page hears back before the loop ends.
      request.reply(CommandReply::null());
      request.handle.exit(code.value());
    });
    commands.emplace(std::string(kRestart), [](CommandRequest& request) {
      // Restart takes no arguments; it replies first, just as exit does.
      request.reply(CommandReply::null());
      request.handle.restart();
    });
  }
};

}  // namespace

std::unique_ptr<Plugin> process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace host
