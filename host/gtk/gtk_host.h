#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "close_watch.h"
#include "event_commands.h"
#include "gobject_ptr.h"
#include "host/app.h"
#include "host/backend.h"
#include "input_order.h"
#include "key_hold.h"
#include "window_geometry.h"

namespace host::gtk {

class GtkHost;

// A window closes in order: the keys and pastes already given to its view reach the page first (a
// marker key follows them through the view's key queue; a view without an X window is watched until
// its page has handled everything), then the page is asked to close and runs "beforeunload", then
// its calls are answered, then the window goes. Each step waits as long as the page makes progress
// (close_watch.h); a step the page makes no progress in is given up on.
struct CloseState {
  enum class Phase { Open, Draining, Asked, Settling };
  Phase phase = Phase::Open;
  bool marker_sent = false;
  guint ticker = 0;
  std::optional<CloseWatch> watch;
  // Cancels the questions to the page (progress polls, the settled wait) once the window has gone.
  GObjectPtr<GCancellable> questions;
  bool poll_waiting = false;
  unsigned poll_sent_at = 0;
  unsigned ticks = 0;
  std::optional<double> progress_seen;
  unsigned quiet_polls = 0;
  std::uint64_t ipc_seen = 0;
};

// One window with its web view. Lives on the main thread between build and destroy.
struct HostWindow {
  GtkHost* host = nullptr;
  std::string label;
  // The address its page was built with, loaded again when the web process ends.
  std::string page_url;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  GObjectPtr<WebKitUserContentManager> content;
  // The current page's bridge exists; until then its events wait in `pending_scripts`.
  bool page_ready = false;
  std::vector<std::string> pending_scripts;
  // Keep-above as last asked for or reported by the window manager; without one X keeps no record.
  bool keep_above = false;
  // As last reported to the page; nothing reported yet while empty.
  std::optional<Point> reported_position;
  std::optional<Size> reported_size;
  // Calls of this window's page that arrived or were answered; a closing window counts them as progress.
  std::uint64_t ipc_activity = 0;
  // Closing in order (window_closing.cpp).
  CloseState close;
  // Keeps its keys and clicks in the order they were given.
  std::unique_ptr<InputOrder> input;
};

// Pages whose web process ended wait here, so that one end gives one reload of them all.
struct EndedPages {
  std::vector<std::string> labels;
  WebKitWebProcessTerminationReason reason = WEBKIT_WEB_PROCESS_CRASHED;
  guint reload = 0;
  // When the recent ends came (monotonic microseconds): a process that keeps ending is not restarted forever.
  std::deque<gint64> ends;
};

class GtkHost : public Backend {
 public:
  GtkHost() = default;
  ~GtkHost() override;

  Result<void> init(AppShared& app) override;
  int run(AppShared& app) override;
  Result<void> emit(std::optional<std::string> target_label, std::string event, std::string payload_json) override;
  // Main thread; from another thread it is carried out there while the caller waits.
  Result<void> build_window(const std::string& label, const std::string& url, const WindowOptions& options) override;
  bool has_window(std::string_view label) override;
  std::vector<std::string> window_labels() override;
  Result<void> window_op(std::string_view label, const WindowOp& op) override;
  void hold_keys_for(std::string_view label, std::uint32_t since) override;
  void exit(int code) override;
  void restart() override;

  // Main thread. Creates a window with its web view loading the app-relative `url`.
  Result<HostWindow*> create_window(const std::string& label, std::string_view url, const WindowOptions& options);

  // Main-thread callbacks of the signal handlers.
  void close_requested(HostWindow& window);
  // The view's "close": the page agreed to close when asked (its window goes once its calls are
  // answered), or closed itself.
  void page_closed(HostWindow& window);
  // The keys given to the view before the close have reached its page (or the wait for them ended).
  void ask_to_close(HostWindow& window);
  // Periodic look at a closing window's page; gives up on a step in which it makes no progress.
  void watch_closing(HostWindow& window);
  void progress_polled(HostWindow& window, std::optional<double> count);
  // Another client destroyed the X window of one of ours; false when it is none of ours.
  bool x_window_destroyed(unsigned long xid);
  void close_all_in_order();
  void window_destroyed(HostWindow& window);
  void page_committed(HostWindow& window);
  // The web process of the window's page ended; its page is loaded again from the main loop.
  void web_process_ended(HostWindow& window, WebKitWebProcessTerminationReason reason);
  void reload_ended_pages();
  void bridge_ready(HostWindow& window);
  // The window was moved or resized: its page hears of what changed.
  void window_configured(HostWindow& window);
  void handle_ipc(WebKitURISchemeRequest* request);
  void handle_asset(WebKitURISchemeRequest* request);
  WebKitWebView* automation_view();
  // The GTK window of that label, or null.
  GtkWindow* toplevel(std::string_view label);
  const AppShared& app() const { return *app_; }
  KeyHolds& key_holds() { return key_holds_; }
  // Main thread; the window lives until its destroy signal.
  HostWindow* find(std::string_view label);

 private:
  HostWindow* find_by_view(WebKitWebView* view);
  WebKitWebView* any_view();
  Result<void> apply_op(std::string_view label, const WindowOp& op);
  void deliver(HostWindow& window, const std::string& script);
  // Ends the loop once: the exit-requested event, then every window closes in order and the loop
  // quits with `code`.
  void request_exit(std::optional<int> requested, int code);
  // Lets the page run "beforeunload" and finish its calls, then destroys the window; within a
  // limit, so a page that hangs cannot keep it.
  void close_in_order(HostWindow& window);
  void settle_then_destroy(HostWindow& window);
  void poll_progress(HostWindow& window);
  // The page made no progress in the current step: the next step, or the window goes.
  void give_up_step(HostWindow& window);
  void watch_x_destroy(bool on);
  void end_loop();
  void destroy_all_windows();
  Result<void> exit_on_signals();
  void exec_self();

  AppShared* app_ = nullptr;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitSettings> settings_;
  std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop_{nullptr, &g_main_loop_unref};
  bool automation_ = false;
  std::string board_label_;
  std::filesystem::path executable_;
  Subscriptions subscriptions_;
  EndedPages ended_;
  KeyHolds key_holds_{*this};

  std::mutex windows_mutex_;  // guards the map; the windows themselves are used on the main thread only
  std::map<std::string, std::unique_ptr<HostWindow>, std::less<>> windows_;

  bool ending_ = false;
  bool loop_ended_ = false;
  bool restart_ = false;
  int exit_code_ = 0;
};

}  // namespace host::gtk
