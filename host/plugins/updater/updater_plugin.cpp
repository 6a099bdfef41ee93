/*
 * Registers the updater's four commands, which a page uses in order: check stores an offered
 * update under a numeric handle and answers its details as JSON; download fetches and verifies the
 * package and then either keeps it in the store for a later install or installs it at once;
 * install puts a kept package in place of the program's file. Every handler and worker captures
 * the same UpdaterState through a shared_ptr, so the state stays alive for as long as any worker
 * runs. Checks, downloads and installs run on a detached thread that answers the request itself.
 * The handle is removed only after an install succeeds.
 */
#include <limits>
#include <memory>
#include <string>

#include "common/plugin_args.h"
#include "host/detached_thread.h"
#include "host/json.h"
#include "host/plugins.h"
#include "updater/file_replace.h"
#include "updater/update_steps.h"
#include "updater/update_store.h"

namespace host {

namespace {

using updater::PackageBytes;
using updater::UpdateFeed;

constexpr std::string_view kCheck = "plugin:updater|check";
constexpr std::string_view kDownload = "plugin:updater|download";
constexpr std::string_view kDownloadAndInstall = "plugin:updater|download_and_install";
constexpr std::string_view kInstall = "plugin:updater|install";

// Shared by all handlers and their worker threads. An empty install_target means the path could
// not be resolved, and target_error then holds the reason.
struct UpdaterState {
  std::filesystem::path install_target;  // the running executable, resolved once
  std::string target_error;              // why it could not be resolved
  updater::UpdateStore updates;
  std::mutex install_mutex;  // one replacement at a time
};

// IsUint accepts only integers that fit in 32 bits unsigned, so -1, 1.5, "7" or 4294967296 each
// fail with the key named.
Result<std::uint32_t> read_rid(const CommandRequest& request) {
  const JsonValue* rid = plugin_args::member(request, "rid");
  if (rid == nullptr) return fail(invalid_args_error(request.command, "rid", "missing required key"));
  if (!rid->IsUint()) return fail(invalid_args_error(request.command, "rid", "expected an unsigned integer"));
  return rid->GetUint();
}

// Also used when a download finishes after its handle was removed, for example by an install of
// the same update.
std::string unknown_update(std::uint32_t rid) {
  return "there is no update with handle " + std::to_string(rid) + "; check for updates again";
}

// An absent date or body is written as JSON null. rawJson is written as the feed's own text, not
// re-encoded.
std::string offer_json(std::uint32_t rid, const std::string& current_version, const UpdateFeed& feed) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  auto optional_text = [&](const std::optional<std::string>& text) {
    if (text)
      writer.String(text->data(), static_cast<rapidjson::SizeType>(text->size()));
    else
      writer.Null();
  };
  writer.StartObject();
  writer.Key("rid");
  writer.Uint(rid);
  writer.Key("currentVersion");
  writer.String(current_version.c_str());
  writer.Key("version");
  writer.String(feed.version.c_str());
  writer.Key("date");
  optional_text(feed.pub_date);
  writer.Key("body");
  optional_text(feed.notes);
  writer.Key("rawJson");
  writer.RawValue(feed.raw_json.data(), feed.raw_json.size(), rapidjson::kObjectType);
  writer.EndObject();
  return {buffer.GetString(), buffer.GetSize()};
}

// Progress events to the calling window, under the event name the page chose.
updater::DownloadProgress progress_to(const HostHandle& handle, std::string window, std::string event) {
  // The lambda holds its own copies of the handle, window and event, so every progress callback
  // can still emit after the request has returned.
  auto emit = [handle, window, event](std::string payload) {
    // A window that went away misses its progress; the download goes on.
    (void)handle.emit_to(window, event, std::move(payload));
  };
  return {
      .started =
          [emit](std::optional<std::uint64_t> length) {
            // A known length of 1024 gives {"event":"Started","data":{"contentLength":1024}}, and
            // an unknown length gives null in its place.
            emit(R"({"event":"Started","data":{"contentLength":)" + (length ? std::to_string(*length) : "null") + "}}");
          },
      .chunk =
          [emit](std::size_t length) {
            emit(R"({"event":"Progress","data":{"chunkLength":)" + std::to_string(length) + "}}");
          },
      .finished = [emit] { emit(R"({"event":"Finished","data":{}})"); }};
}

// Puts the package in place of the program; the update's handle is spent once it is.
CommandReply install(UpdaterState& state, std::uint32_t rid, const std::vector<std::uint8_t>& package) {
  // Checked before taking the lock, so a missing target fails at once without waiting for another
  // install.
  if (state.install_target.empty()) return CommandReply::error("could not install the update: " + state.target_error);
  std::lock_guard lock(state.install_mutex);
  updater::remove_stale_replacements(state.install_target);
  Result<void> replaced = updater::replace_file(state.install_target, package);
  if (!replaced) return CommandReply::error("could not install the update: " + replaced.error());
  // The handle is removed only after success, so a failed replacement leaves the update ready for
  // another try.
  state.updates.remove(rid);
  return CommandReply::null();
}

// Runs `work` on its own thread, which answers the request; a thread that cannot start answers here.
template <class Work>
void off_main_thread(CommandRequest& request, Work work) {
  // The reply callback is copied first because the request is not captured. The error reply below
  // is sent only when the thread could not be started.
  auto reply = request.reply;
  Result<void> started = spawn_detached_thread([reply, work = std::move(work)]() mutable { reply(work()); });
  if (!started) reply(CommandReply::error("could not start the updater: " + started.error()));
}

class UpdaterPlugin : public Plugin {
 public:
  // An explicit target is used as it is. Otherwise /proc/self/exe is read once here, and on
  // failure the target stays empty and every install reports target_error.
  explicit UpdaterPlugin(std::optional<std::filesystem::path> install_target)
      : state_(std::make_shared<UpdaterState>()) {
    if (install_target) {
      state_->install_target = std::move(*install_target);
      return;
    }
    std::error_code ec;
    state_->install_target = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) state_->target_error = "the program's own file is unknown: " + ec.message();
  }

  std::string_view name() const override { return "updater"; }

  // Runs only in the running instance: a later launch has ended before the updater is set up.
  Result<BuildStep> setup(BuildContext&) override {
    if (!state_->install_target.empty()) updater::remove_stale_replacements(state_->install_target);
    return BuildStep::proceed();
  }

  void add_commands(FrameworkCommands& commands) override {
    std::shared_ptr<UpdaterState> state = state_;
    commands.emplace(std::string(kCheck), [state](CommandRequest& request) {
      HostHandle handle = request.handle;
      // check_for_update yields an error, an empty result (answered as null, with nothing stored),
      // or a feed.
      off_main_thread(request, [state, handle]() -> CommandReply {
        const AppContext& context = handle.context();
        auto found = updater::check_for_update(context.updater, context.identity.version);
        if (!found) return CommandReply::error(found.error());
        if (!found.value()) return CommandReply::null();
        const UpdateFeed& feed = *found.value();
        // Each successful check stores the feed again under whatever handle add returns. Earlier
        // handles stay usable until an install removes them.
        std::uint32_t rid = state->updates.add(feed);
        return CommandReply::json(offer_json(rid, context.identity.version, feed));
      });
    });

    // Makes the handler for both download commands. They validate in the same way and differ only
    // after the package has been verified.
    auto download = [state](bool then_install) {
      return [state, then_install](CommandRequest& request) {
        Result<std::uint32_t> rid = read_rid(request);
        if (!rid) return request.reply(CommandReply::error(rid.error()));
        Result<std::string> event = plugin_args::required_string(request, "event");
        if (!event) return request.reply(CommandReply::error(event.error()));
        // Progress is emitted under this name, so an empty name is rejected before any work
        // starts.
        if (event.value().empty())
          return request.reply(
              CommandReply::error(invalid_args_error(request.command, "event", "expected an event name")));
        // find returns a copy, so the worker keeps its own feed even if the handle is removed
        // while it downloads.
        std::optional<updater::UpdateStore::Entry> entry = state->updates.find(rid.value());
        if (!entry) return request.reply(CommandReply::error(unknown_update(rid.value())));
        HostHandle handle = request.handle;
        updater::DownloadProgress progress = progress_to(handle, request.window_label, event.value());
        off_main_thread(request,
                        [state, handle, then_install, rid = rid.value(), feed = std::move(entry->feed),
                         progress = std::move(progress)]() -> CommandReply {
                          auto package = updater::download_verified(feed, handle.context().updater, progress);
                          if (!package) return CommandReply::error(package.error());
                          if (!then_install) {
                            auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(package.value()));
                            // Fails when the handle was removed during the download, for example
                            // by an install of the same update, and the downloaded bytes are then
                            // dropped.
                            if (!state->updates.keep_verified(rid, std::move(kept)))
                              return CommandReply::error(unknown_update(rid));
                            return CommandReply::null();
                          }
                          // The package goes straight to install and is never kept in the store.
                          return install(*state, rid, package.value());
                        });
      };
    };
    commands.emplace(std::string(kDownload), download(false));
    commands.emplace(std::string(kDownloadAndInstall), download(true));

    commands.emplace(std::string(kInstall), [state](CommandRequest& request) {
      Result<std::uint32_t> rid = read_rid(request);
      if (!rid) return request.reply(CommandReply::error(rid.error()));
      std::optional<updater::UpdateStore::Entry> entry = state->updates.find(rid.value());
      if (!entry) return request.reply(CommandReply::error(unknown_update(rid.value())));
      // verified stays null until a plain download of this handle has finished.
      if (!entry->verified)
        return request.reply(CommandReply::error("the update has not been downloaded; download it first"));
      // The worker holds its own pointer to the bytes, so they stay alive even if the handle is
      // removed before it runs.
      off_main_thread(request, [state, rid = rid.value(), package = std::move(entry->verified)]() -> CommandReply {
        return install(*state, rid, *package);
      });
    });
  }

 private:
  std::shared_ptr<UpdaterState> state_;
};

}  // namespace

// With no explicit target, the program's own file is found through /proc/self/exe.
std::unique_ptr<Plugin> updater_plugin() { return std::make_unique<UpdaterPlugin>(std::nullopt); }

std::unique_ptr<Plugin> updater_plugin(std::filesystem::path install_target) {
  return std::make_unique<UpdaterPlugin>(std::move(install_target));
}

}  // namespace host
