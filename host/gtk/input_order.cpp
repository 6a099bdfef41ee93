#include "input_order.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "child_cpu.h"

namespace host::gtk {

namespace {

using namespace std::chrono_literals;

constexpr const char* kDataKey = "quillet-input-order";
// Tells this file's marker keys from a closing window's (which carry no key code).
constexpr guint16 kOrderMarkerCode = 1;
constexpr guint kLookMs = 250;
// Input waits while the page gets CPU time or answers; a page silent for this long (stopped, or one that
// took the marker key as its own) gets what waits at once. A busy page is waited for, up to a budget.
constexpr CloseWatch::Limits kWaitLimits{3s, 120s};
// An idle web process still gets a little CPU time, which keeps the watch from calling it silent; a
// marker or call that never comes back must not hold a click for longer than this. Giving up costs only
// the order of what waits, never the input itself.
constexpr auto kLongestUnanswered = 10s;
constexpr std::string_view kWebProcessName = "WebKitWebProcess";
// Answered by the page once it has handled everything the view sent before.
constexpr const char* kAnswerBody = "return 0;";

enum class Kind { Key, Pointer, InOrder, Other };

Kind kind_of(const GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      return Kind::Key;
    // What the view passes to its page through its pointer queue.
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
      return Kind::Pointer;
    case GDK_SCROLL:
    case GDK_FOCUS_CHANGE:
      return Kind::InOrder;
    default:
      return Kind::Other;
  }
}

InputOrder* order_of(GdkEvent* event) {
  GtkWidget* widget = gtk_get_event_widget(event);
  if (widget == nullptr) return nullptr;
  return static_cast<InputOrder*>(g_object_get_data(G_OBJECT(gtk_widget_get_toplevel(widget)), kDataKey));
}

void on_display_event(GdkEvent* event, gpointer) {
  InputOrder* order = order_of(event);
  if (order == nullptr || !order->take(event)) gtk_main_do_event(event);
}

// Events from the display pass here before GTK has them; keys the view hands back unhandled go to GTK
// directly and never wait a second time.
void install_display_handler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  gdk_event_handler_set(on_display_event, nullptr, nullptr);
}

// The view would drop a press that a double or triple press follows (its own count of clicks covers it);
// it looks for that among the events not yet handled, where a press given later no longer finds it.
bool press_of_a_multiple_click(const GdkEvent* event) {
  if (event->type != GDK_BUTTON_PRESS) return false;
  GdkEventPtr next(gdk_event_peek());
  return next && (next->type == GDK_2BUTTON_PRESS || next->type == GDK_3BUTTON_PRESS);
}

// After the view's own handler, which sees the key come back only when its page left it unhandled, and
// passes it on: caught before, the view would pass on the next key too instead of giving it to the page.
gboolean on_key_back(GtkWidget*, GdkEventKey* event, gpointer order) {
  if (!is_order_marker(event)) return FALSE;
  static_cast<InputOrder*>(order)->marker_back(event->time);
  return TRUE;
}

// Owned by a call to the page; `order` is valid only while `cancel` is not cancelled.
struct Call {
  GObjectPtr<GCancellable> cancel;
  InputOrder* order;
  std::uint64_t number;
};

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* raw = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  // A failed call (no page, a web process that ended) still comes after what was sent before it.
  if (!g_cancellable_is_cancelled(call->cancel.get())) call->order->pointer_answered(call->number);
}

gboolean on_look(gpointer order) {
  static_cast<InputOrder*>(order)->look();
  return G_SOURCE_CONTINUE;
}

// At idle priority: the display's events already read are handled first, so a press given from here does
// not meet the double press of a later click among them.
gboolean on_pump(gpointer order) {
  static_cast<InputOrder*>(order)->pump();
  return G_SOURCE_REMOVE;
}

// Its X window is going (another client destroyed it, or the window closes): nothing comes back through it.
void on_unrealize(GtkWidget*, gpointer order) { static_cast<InputOrder*>(order)->window_going(); }

void on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer order) {
  static_cast<InputOrder*>(order)->give_all();
}

CloseWatch::Clock::time_point now() { return CloseWatch::Clock::now(); }

}  // namespace

GdkEventPtr marker_key(GtkWidget* view) {
  GdkWindow* target = gtk_widget_get_window(view);
  if (target == nullptr || gdk_window_is_destroyed(target) || !gtk_widget_get_mapped(view)) return nullptr;
  GdkEventPtr event(gdk_event_new(GDK_KEY_PRESS));
  event->key.window = GDK_WINDOW(g_object_ref(target));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = kMarkerKey;
  gdk_event_set_device(event.get(),
                       gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(target))));
  return event;
}

bool is_order_marker(const GdkEventKey* event) {
  return event->keyval == kMarkerKey && event->send_event && event->hardware_keycode == kOrderMarkerCode;
}

InputOrder::InputOrder(GtkWidget* window, WebKitWebView* view)
    : window_(window), view_(view), calls_cancel_(g_cancellable_new()) {
  install_display_handler();
  g_object_set_data(G_OBJECT(window_), kDataKey, this);
  g_signal_connect_after(view_, "key-press-event", G_CALLBACK(on_key_back), this);
  g_signal_connect(window_, "unrealize", G_CALLBACK(on_unrealize), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_ended), this);
}

InputOrder::~InputOrder() {
  g_cancellable_cancel(calls_cancel_.get());
  if (ticker_ != 0) g_source_remove(ticker_);
  if (pump_source_ != 0) g_source_remove(pump_source_);
  g_object_set_data(G_OBJECT(window_), kDataKey, nullptr);
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

bool InputOrder::take(GdkEvent* event) {
  if (kind_of(event) == Kind::Other) return false;
  if (held_.empty() && may_give_now(event)) {
    give(event, false);
    return true;
  }
  if (press_of_a_multiple_click(event)) return true;
  hold(GdkEventPtr(gdk_event_copy(event)), false);
  return true;
}

void InputOrder::give_key(GdkEventPtr key) {
  if (held_.empty() && may_give_now(key.get()))
    give(key.get(), true);
  else
    hold(std::move(key), true);
}

bool InputOrder::may_give_now(const GdkEvent* event) const {
  switch (kind_of(event)) {
    case Kind::Key:
      return !pointer_call_;
    case Kind::Pointer:
      return !pointer_call_ && !keys_out();
    default:
      return true;
  }
}

void InputOrder::give(GdkEvent* event, bool to_view) {
  Kind kind = kind_of(event);
  if (to_view) {
    gtk_widget_event(GTK_WIDGET(view_), event);
  } else if (gone_ || gdk_window_is_destroyed(event->any.window)) {
    // The window has gone or is going; a key still reaches the page through the view.
    if (kind == Kind::Key) gtk_widget_event(GTK_WIDGET(view_), event);
  } else {
    gtk_main_do_event(event);
  }
  if (kind == Kind::Key) ++keys_given_;
  if (kind == Kind::Pointer) ask_after_pointer();
}

void InputOrder::hold(GdkEventPtr event, bool to_view) {
  // Only the latest of several moves in a row matters, as to the view itself.
  if (event->type == GDK_MOTION_NOTIFY && !held_.empty() && held_.back().event->type == GDK_MOTION_NOTIFY &&
      held_.back().event->motion.window == event->motion.window)
    held_.back().event = std::move(event);
  else
    held_.push_back(Held{std::move(event), to_view});
  if (!watch_) {
    watch_.emplace(now());
    last_answer_ = now();
  }
  if (ticker_ == 0) ticker_ = g_timeout_add(kLookMs, on_look, this);
  if (kind_of(held_.front().event.get()) == Kind::Pointer && keys_out()) ask_after_keys();
}

void InputOrder::ask_after_keys() {
  if (!markers_.empty() && markers_.back().keys >= keys_given_) return;
  GdkEventPtr marker = marker_key(GTK_WIDGET(view_));
  if (!marker) {
    // No key reaches the page any more, so none is left to wait for.
    keys_confirmed_ = keys_given_;
    return schedule_pump();
  }
  marker->key.hardware_keycode = kOrderMarkerCode;
  // Numbered (never 0, the time a closing window's marker carries), so one that comes back tells which.
  if (++markers_sent_ == 0) ++markers_sent_;
  marker->key.time = markers_sent_;
  markers_.push_back(Marker{markers_sent_, keys_given_});
  gtk_widget_event(GTK_WIDGET(view_), marker.get());
}

void InputOrder::ask_after_pointer() {
  pointer_call_ = ++calls_;
  auto call = std::make_unique<Call>(
      Call{GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(calls_cancel_.get()))), this, calls_});
  webkit_web_view_call_async_javascript_function(view_, kAnswerBody, -1, nullptr, nullptr, nullptr, calls_cancel_.get(),
                                                 on_answer, call.release());
}

void InputOrder::marker_back(guint32 number) {
  // Those before it that did not come back (a page that took them) are covered by it; one not among them
  // was asked before everything was given at once.
  auto it = std::find_if(markers_.begin(), markers_.end(), [number](const Marker& m) { return m.number == number; });
  if (it == markers_.end()) return;
  keys_confirmed_ = std::max(keys_confirmed_, it->keys);
  markers_.erase(markers_.begin(), it + 1);
  last_answer_ = now();
  if (watch_) watch_->progressed(now());
  schedule_pump();
}

void InputOrder::pointer_answered(std::uint64_t call) {
  if (pointer_call_ != call) return;
  pointer_call_.reset();
  last_answer_ = now();
  if (watch_) watch_->progressed(now());
  schedule_pump();
}

void InputOrder::schedule_pump() {
  if (pump_source_ == 0 && !held_.empty()) pump_source_ = g_idle_add(on_pump, this);
}

void InputOrder::pump() {
  pump_source_ = 0;
  if (giving_) return;
  giving_ = true;
  while (!held_.empty() && may_give_now(held_.front().event.get())) {
    Held next = std::move(held_.front());
    held_.pop_front();
    give(next.event.get(), next.to_view);
  }
  giving_ = false;
  if (!held_.empty()) {
    if (kind_of(held_.front().event.get()) == Kind::Pointer && keys_out()) ask_after_keys();
    return;
  }
  watch_.reset();
  if (ticker_ != 0) g_source_remove(ticker_);
  ticker_ = 0;
}

void InputOrder::look() {
  if (!watch_) return;
  CloseWatch::Clock::time_point at = now();
  bool asked = !markers_.empty() || pointer_call_.has_value();
  watch_->looked(at, asked, children_main_thread_cpu(kWebProcessName));
  if (watch_->given_up(at, kWaitLimits) || at - last_answer_ >= kLongestUnanswered) give_all();
}

void InputOrder::window_going() {
  gone_ = true;
  give_all();
}

void InputOrder::give_all() {
  markers_.clear();
  pointer_call_.reset();
  giving_ = true;
  while (!held_.empty()) {
    Held next = std::move(held_.front());
    held_.pop_front();
    give(next.event.get(), next.to_view);
  }
  giving_ = false;
  // What was just given is not waited for either.
  keys_confirmed_ = keys_given_;
  pointer_call_.reset();
  watch_.reset();
  if (ticker_ != 0) g_source_remove(ticker_);
  ticker_ = 0;
}

}  // namespace host::gtk
