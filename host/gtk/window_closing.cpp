#include <glib-unix.h>

#include <csignal>
#include <memory>

#include "bridge_script.h"
#include "gtk_host.h"

namespace host::gtk {

namespace {

// How long a closing page may take to close and have its calls answered.
constexpr guint kCloseLimitMs = 5000;
// How long the marker key may take through the view; an input method may keep it.
constexpr guint kDrainLimitMs = 1000;
// A key no keyboard sends, which the page ignores.
constexpr guint kMarkerKey = GDK_KEY_VoidSymbol;

// Keys the view's page has not handled come back to the window; the marker among them has passed
// every key that was given to the view before it.
gboolean on_key_back(GtkWidget*, GdkEventKey* event, gpointer window) {
  if (event->keyval != kMarkerKey || !event->send_event) return FALSE;
  auto* w = static_cast<HostWindow*>(window);
  w->host->ask_to_close(*w);
  return TRUE;
}

gboolean on_drain_limit(gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->drain_limit = 0;
  w->host->ask_to_close(*w);
  return G_SOURCE_REMOVE;
}

// Queues the marker key behind the keys the view is still passing to its page; false when the view
// cannot take keys (never shown).
bool send_marker_key(GtkWidget* view) {
  GdkWindow* target = gtk_widget_get_window(view);
  if (target == nullptr || !gtk_widget_get_mapped(view)) return false;
  std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> event(gdk_event_new(GDK_KEY_PRESS), &gdk_event_free);
  event->key.window = GDK_WINDOW(g_object_ref(target));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = kMarkerKey;
  gdk_event_set_device(event.get(),
                       gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(target))));
  gtk_widget_event(view, event.get());
  return true;
}

gboolean on_close_all(gpointer host) {
  static_cast<GtkHost*>(host)->close_all_in_order();
  return G_SOURCE_REMOVE;
}

gboolean on_close_limit(gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->close_limit = 0;
  gtk_widget_destroy(w->window);
  return G_SOURCE_REMOVE;
}

// Owned by the pending call; `window` is valid only while `cancel` is not cancelled.
struct Settling {
  GObjectPtr<GCancellable> cancel;
  HostWindow* window;
};

void on_settled(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Settling> settling(static_cast<Settling*>(data));
  GError* raw = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  // Settled, or a page without the bridge: either way nothing is left to wait for.
  if (!g_cancellable_is_cancelled(settling->cancel.get())) gtk_widget_destroy(settling->window->window);
}

gboolean on_exit_signal(gpointer host) {
  static_cast<GtkHost*>(host)->exit(0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void GtkHost::close_requested(HostWindow& window) {
  if (window.closing) return;
  if (!ending_) app_->run_event(WindowEvent{window.label, WindowEvent::Kind::CloseRequested});
  close_in_order(window);
}

void GtkHost::close_in_order(HostWindow& window) {
  if (window.closing) return;
  window.closing = true;
  window.close_limit = g_timeout_add(kCloseLimitMs, on_close_limit, &window);
  g_signal_connect(window.window, "key-press-event", G_CALLBACK(on_key_back), &window);
  if (!send_marker_key(GTK_WIDGET(window.view))) return ask_to_close(window);
  window.drain_limit = g_timeout_add(kDrainLimitMs, on_drain_limit, &window);
}

void GtkHost::ask_to_close(HostWindow& window) {
  if (window.asked) return;
  window.asked = true;
  if (window.drain_limit != 0) g_source_remove(window.drain_limit);
  window.drain_limit = 0;
  // Runs the page's "beforeunload"; the view's "close" signal follows.
  webkit_web_view_try_close(window.view);
}

void GtkHost::page_closed(HostWindow& window) {
  if (window.closing) {
    if (!window.settling) settle_then_destroy(window);
    return;
  }
  // Unasked: window.close() in the page, or a WebDriver session closing it, which expects the
  // window gone at once. As its close button, without the wait.
  if (!ending_) app_->run_event(WindowEvent{window.label, WindowEvent::Kind::CloseRequested});
  gtk_widget_destroy(window.window);
}

void GtkHost::settle_then_destroy(HostWindow& window) {
  window.settling.reset(g_cancellable_new());
  auto settling = std::make_unique<Settling>(
      Settling{GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(window.settling.get()))), &window});
  webkit_web_view_call_async_javascript_function(window.view, BRIDGE_SETTLED_BODY, -1, nullptr, nullptr, nullptr,
                                                 window.settling.get(), on_settled, settling.release());
}

void GtkHost::window_destroyed(HostWindow& window) {
  if (window.close_limit != 0) g_source_remove(window.close_limit);
  if (window.drain_limit != 0) g_source_remove(window.drain_limit);
  if (window.settling) g_cancellable_cancel(window.settling.get());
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
  if (ending_) return;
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

void GtkHost::exit_on_signals() {
  for (int number : {SIGTERM, SIGINT, SIGHUP})
    signal_sources_.push_back(g_unix_signal_add(number, on_exit_signal, this));
}

}  // namespace host::gtk
