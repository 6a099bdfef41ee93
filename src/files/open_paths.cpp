/*
 * Collects paths handed in from outside, from a later launch's arguments and from the system's
 * open-URL events. handle_open_paths keeps only regular files with the note extension. It queues
 * them in the shared PendingOpen state, announces them and raises the board. The board drains the
 * queue through take_pending_open.
 */
#include "files/open_paths.h"

#include <sys/stat.h>

#include "files/file_url.h"
#include "files/json_text.h"
#include "files/note_extension.h"
#include "files/pending_open.h"
#include "host/text.h"

namespace quillet {

namespace {

// Links followed; any failure to read the metadata counts as "not a regular file".
bool is_regular_file(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;  // would name a different file
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void handle_open_paths(const host::HostHandle& handle, const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  for (const std::string& path : paths)
    if (has_note_extension(path) && is_regular_file(path)) kept.push_back(path);
  // When no path survives, nothing is queued, announced or focused.
  if (kept.empty()) return;

  // The paths are queued before the event is sent, so a board that misses the event still finds
  // them in the queue.
  handle.get_state<PendingOpen>().append(kept);
  (void)handle.emit_to_all("app-open-path", json_string_array(kept));
  // Only the window labelled "main" is raised; without it the paths just stay queued.
  if (std::optional<host::Window> board = handle.get_window("main")) {
    (void)board->apply(host::WindowOp::unminimize());
    (void)board->apply(host::WindowOp::show());
    (void)board->apply(host::WindowOp::set_focus());
  }
}

std::vector<std::string> second_launch_paths(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> paths;
  // Index 0 is the program path and is skipped.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.empty() && arg.front() == '/') {
      paths.push_back(arg);
    } else if (!arg.empty() && arg.front() == '-') {
      continue;
    } else {
      std::string joined = cwd;
      // Example: cwd "/home/a" and "n.quillet" give "/home/a/n.quillet"; cwd "/" adds no second
      // slash.
      if (!joined.empty() && joined.back() != '/') joined += '/';
      paths.push_back(joined + arg);
    }
  }
  return paths;
}

void on_second_instance(const host::HostHandle& handle, std::vector<std::string> args, std::string cwd) {
  for (std::string& arg : args) arg = host::utf8_lossy(arg);
  handle_open_paths(handle, second_launch_paths(args, host::utf8_lossy(cwd)));
}

std::vector<std::string> take_pending_open(const host::HostHandle& handle) {
  return handle.get_state<PendingOpen>().take();
}

void on_run_event(const host::HostHandle& handle, const host::RunEvent& event) {
  const auto* open = std::get_if<host::OpenUrlsEvent>(&event);
  if (open == nullptr) return;
  std::vector<std::string> paths;
  for (const std::string& url : open->urls)
    if (std::optional<std::string> path = file_url_path(url)) paths.push_back(std::move(*path));
  handle_open_paths(handle, paths);
}

}  // namespace quillet
