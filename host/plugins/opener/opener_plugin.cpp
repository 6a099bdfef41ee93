/*
 * Registers two commands. open_url passes its url argument to the desktop opener's launch_uri.
 * reveal_item_in_dir checks that the path exists, normalizes it and asks show_item, then opens the
 * containing folder if that fails. The opener is held in a shared_ptr that each command and the
 * fallback continuation capture, so it stays alive until the asynchronous work completes.
 */
#include <filesystem>
#include <memory>

#include "common/plugin_args.h"
#include "host/plugins.h"

namespace host {

namespace {

constexpr std::string_view kOpenUrl = "plugin:opener|open_url";
constexpr std::string_view kReveal = "plugin:opener|reveal_item_in_dir";

// Replies once with null or the failure's text; shared so that a fallback can take it over.
DesktopDone replier(CommandRequest& request) {
  // Copies the reply callable, so the DesktopDone can outlive the request reference.
  return [reply = request.reply](Result<void> result) {
    reply(result ? CommandReply::null() : CommandReply::error(result.error()));
  };
}

class OpenerPlugin : public Plugin {
 public:
  explicit OpenerPlugin(DesktopOpener desktop) : desktop_(std::make_shared<DesktopOpener>(std::move(desktop))) {}
  std::string_view name() const override { return "opener"; }

  void add_commands(FrameworkCommands& commands) override {
    commands.emplace(std::string(kOpenUrl), [desktop = desktop_](CommandRequest& request) {
      Result<std::string> url = plugin_args::required_string(request, "url");
      if (!url) return request.reply(CommandReply::error(url.error()));
      desktop->launch_uri(std::move(url).value(), replier(request));
    });
    commands.emplace(std::string(kReveal), [desktop = desktop_](CommandRequest& request) {
      Result<std::string> path = plugin_args::required_string(request, "path");
      if (!path) return request.reply(CommandReply::error(path.error()));
      std::error_code ec;
      // A relative path is resolved against the current directory; any error is reported as a path
      // that does not exist.
      std::filesystem::path item = std::filesystem::absolute(path.value(), ec);
      if (path.value().empty() || ec || !std::filesystem::exists(item, ec))
        return request.reply(CommandReply::error("Path does not exist: " + path.value()));
      item = item.lexically_normal();
      // Example: "/tmp/dir/" keeps an empty filename after normalizing, so it becomes "/tmp/dir".
      // The root "/" has no relative path and stays as it is.
      if (item.has_relative_path() && !item.has_filename()) item = item.parent_path();  // a trailing "/"
      DesktopDone done = replier(request);
      // Captures desktop, item and done by value, because the fallback runs after this handler has
      // returned.
      desktop->show_item(item.string(), [desktop, item, done](Result<void> shown) {
        if (shown) return done(shown);
        // No file manager answers the call: open the containing folder instead.
        desktop->open_folder(item.has_relative_path() ? item.parent_path().string() : item.string(), done);
      });
    });
  }

 private:
  std::shared_ptr<DesktopOpener> desktop_;
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin(DesktopOpener desktop) {
  return std::make_unique<OpenerPlugin>(std::move(desktop));
}

// The default uses the GIO opener.
std::unique_ptr<Plugin> opener_plugin() { return opener_plugin(gio_desktop_opener()); }

}  // namespace host
