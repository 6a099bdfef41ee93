#include <memory>

#include "bridge_script.h"
#include "child_cpu.h"
#include "end_signals.h"
#include "gtk_host.h"

namespace host::gtk {

namespace {

using namespace std::chrono_literals;

// How often a closing page is looked at.
constexpr guint kLookMs = 250;
// Complete silence: no progress, no CPU time. A runnable process gets some CPU time within this on
// any machine short of a frozen one, so only a stopped, dead or deadlocked page reaches it.
constexpr auto kSilence = 10s;
// Input is waited for as long as the page works on it: one paste can be a single task of minutes
// (5 MB pasted after a line of typing took 180 s of CPU time here), and the page may not tell.
constexpr CloseWatch::Limits kInputLimits{kSilence, std::nullopt};
// After its input the page only saves on "beforeunload" (a fraction of a second of CPU time for a
// 5 MB note); a page that loops there is given up on.
constexpr CloseWatch::Limits kUnloadLimits{kSilence, 10s};
// Drained by watching: the count stayed the same over this many polls in a row.
constexpr unsigned kQuietPolls = 2;
// The web process that runs every window's page.
constexpr std::string_view kWebProcessName = "WebKitWebProcess";

CloseWatch::Clock::time_point now() { return CloseWatch::Clock::now(); }

// Keys the view's page has not handled come back to the window; the marker among them has passed
// every key that was given to the view before it.
gboolean on_key_back(GtkWidget*, GdkEventKey* event, gpointer window) {
  if (event->keyval != kMarkerKey || !event->send_event || is_order_marker(event)) return FALSE;
  auto* w = static_cast<HostWindow*>(window);
  w->host->ask_to_close(*w);
  return TRUE;
}

// Queues the marker key behind the keys the view is still passing to its page, and behind the input
// still waiting to be given to it; false when the view cannot take keys.
bool send_marker_key(HostWindow& window) {
  GdkEventPtr event = marker_key(GTK_WIDGET(window.view));
  if (!event) return false;
  window.input->give_key(std::move(event));
  return true;
}

gboolean on_close_all(gpointer host) {
  static_cast<GtkHost*>(host)->close_all_in_order();
  return G_SOURCE_REMOVE;
}

gboolean on_look(gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->host->watch_closing(*w);
  return G_SOURCE_CONTINUE;
}

// Owned by a pending question to the page; `window` is valid only while `cancel` is not cancelled.
struct Question {
  GObjectPtr<GCancellable> cancel;
  HostWindow* window;
};

std::unique_ptr<Question> ask(HostWindow& window) {
  return std::make_unique<Question>(
      Question{GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(window.close.questions.get()))), &window});
}

// The finished call's value; null when it failed (a page without the bridge, a view that has gone).
GObjectPtr<JSCValue> answer_of(GObject* view, GAsyncResult* result) {
  GError* raw = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  return value;
}

void on_settled(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Question> question(static_cast<Question*>(data));
  answer_of(view, result);
  // Settled, or a page without the bridge: either way nothing is left to wait for.
  if (!g_cancellable_is_cancelled(question->cancel.get())) gtk_widget_destroy(question->window->window);
}

void on_progress(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Question> question(static_cast<Question*>(data));
  GObjectPtr<JSCValue> value = answer_of(view, result);
  if (g_cancellable_is_cancelled(question->cancel.get())) return;
  std::optional<double> count;
  if (value && jsc_value_is_number(value.get())) count = jsc_value_to_double(value.get());
  question->window->host->progress_polled(*question->window, count);
}

}  // namespace

void GtkHost::close_requested(HostWindow& window) {
  if (window.close.phase != CloseState::Phase::Open) return;
  if (!ending_) app_->run_event(WindowEvent{window.label, WindowEvent::Kind::CloseRequested});
  close_in_order(window);
}

void GtkHost::close_in_order(HostWindow& window) {
  CloseState& close = window.close;
  if (close.phase != CloseState::Phase::Open) return;
  close.phase = CloseState::Phase::Draining;
  close.watch.emplace(now());
  close.questions.reset(g_cancellable_new());
  close.ipc_seen = window.ipc_activity;
  close.ticker = g_timeout_add(kLookMs, on_look, &window);
  g_signal_connect(window.window, "key-press-event", G_CALLBACK(on_key_back), &window);
  close.marker_sent = send_marker_key(window);
  poll_progress(window);
}

void GtkHost::poll_progress(HostWindow& window) {
  CloseState& close = window.close;
  close.poll_waiting = true;
  close.poll_sent_at = close.ticks;
  webkit_web_view_call_async_javascript_function(window.view, BRIDGE_PROGRESS_BODY, -1, nullptr, nullptr, nullptr,
                                                 close.questions.get(), on_progress, ask(window).release());
}

void GtkHost::progress_polled(HostWindow& window, std::optional<double> count) {
  CloseState& close = window.close;
  close.poll_waiting = false;
  // The page cannot run anything any more (its web process has ended): nothing left to wait for.
  if (!count) return give_up_step(window);
  if (count != close.progress_seen) {
    close.progress_seen = count;
    close.quiet_polls = 0;
    close.watch->progressed(now());
  } else {
    ++close.quiet_polls;
  }
  // Without the marker: each poll answer comes after the view's previous key was acknowledged, and
  // the view sends its next queued key before that acknowledgement is handled, so a count that holds
  // between two answers means no key was left in the view.
  if (close.phase == CloseState::Phase::Draining && !close.marker_sent && close.quiet_polls >= kQuietPolls)
    ask_to_close(window);
}

void GtkHost::watch_closing(HostWindow& window) {
  CloseState& close = window.close;
  ++close.ticks;
  CloseWatch::Clock::time_point at = now();
  if (window.ipc_activity != close.ipc_seen) {
    close.ipc_seen = window.ipc_activity;
    close.watch->progressed(at);
  }
  bool waiting = close.poll_waiting && close.poll_sent_at < close.ticks - 1;
  close.watch->looked(at, waiting, children_main_thread_cpu(kWebProcessName));
  bool draining = close.phase == CloseState::Phase::Draining;
  if (close.watch->given_up(at, draining ? kInputLimits : kUnloadLimits)) return give_up_step(window);
  if (!close.poll_waiting) poll_progress(window);
}

void GtkHost::give_up_step(HostWindow& window) {
  if (window.close.phase == CloseState::Phase::Draining) return ask_to_close(window);
  gtk_widget_destroy(window.window);
}

void GtkHost::ask_to_close(HostWindow& window) {
  CloseState& close = window.close;
  if (close.phase != CloseState::Phase::Draining) return;
  close.phase = CloseState::Phase::Asked;
  close.watch->progressed(now());
  // Runs the page's "beforeunload"; the view's "close" signal follows.
  webkit_web_view_try_close(window.view);
}

void GtkHost::page_closed(HostWindow& window) {
  if (window.close.phase == CloseState::Phase::Settling) return;
  if (window.close.phase != CloseState::Phase::Open) return settle_then_destroy(window);
  // Unasked: window.close() in the page, or a WebDriver session closing it, which expects the
  // window gone at once. As its close button, without the wait.
  if (!ending_) app_->run_event(WindowEvent{window.label, WindowEvent::Kind::CloseRequested});
  gtk_widget_destroy(window.window);
}

void GtkHost::settle_then_destroy(HostWindow& window) {
  window.close.phase = CloseState::Phase::Settling;
  window.close.watch->progressed(now());
  webkit_web_view_call_async_javascript_function(window.view, BRIDGE_SETTLED_BODY, -1, nullptr, nullptr, nullptr,
                                                 window.close.questions.get(), on_settled, ask(window).release());
}

void GtkHost::window_destroyed(HostWindow& window) {
  if (window.close.ticker != 0) g_source_remove(window.close.ticker);
  if (window.close.questions) g_cancellable_cancel(window.close.questions.get());
  g_signal_handlers_disconnect_by_data(window.window, &window);
  g_signal_handlers_disconnect_by_data(window.view, &window);
  g_signal_handlers_disconnect_by_data(window.content.get(), &window);
  webkit_user_content_manager_unregister_script_message_handler(window.content.get(), BRIDGE_READY_MESSAGE);
  std::string label = window.label;
  bool last = false;
  {
    std::lock_guard lock(windows_mutex_);
    windows_.erase(label);  // `window` is gone from here on
    last = windows_.empty();
  }
  subscriptions_.drop_window(label);
  if (ending_) {
    if (last) end_loop();
    return;
  }
  app_->run_event(WindowEvent{label, WindowEvent::Kind::Destroyed});
  if (last) request_exit(std::nullopt, 0);
}

void GtkHost::request_exit(std::optional<int> requested, int code) {
  if (ending_) {
    // Asked again: a window that is not closing yet, whatever left it out, closes now too.
    if (!loop_ended_) close_all_in_order();
    return;
  }
  ending_ = true;
  exit_code_ = code;
  app_->run_event(ExitRequestedEvent{requested});
  // After the input that has arrived already, so the keys typed before the request reach their pages.
  g_idle_add_full(G_PRIORITY_LOW, on_close_all, this, nullptr);
}

void GtkHost::close_all_in_order() {
  std::vector<HostWindow*> all;
  {
    std::lock_guard lock(windows_mutex_);
    for (auto& [label, window] : windows_) all.push_back(window.get());
  }
  if (all.empty()) return end_loop();
  for (HostWindow* window : all) close_in_order(*window);
}

void GtkHost::end_loop() {
  loop_ended_ = true;
  g_main_loop_quit(loop_.get());
}

void GtkHost::destroy_all_windows() {
  std::vector<GtkWidget*> all;
  {
    std::lock_guard lock(windows_mutex_);
    for (auto& [label, window] : windows_) all.push_back(window->window);
  }
  bool was_ending = ending_;
  ending_ = true;  // no run events or exit requests from these
  for (GtkWidget* widget : all) gtk_widget_destroy(widget);
  ending_ = was_ending;
}

Result<void> GtkHost::exit_on_signals() {
  // A main loop silent for as long as a page may be is given up on as a page is.
  return end_on_signals([this] { exit(0); }, kSilence);
}

}  // namespace host::gtk
