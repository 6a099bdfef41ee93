#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "close_watch.h"
#include "gdk_event_ptr.h"
#include "gobject_ptr.h"

namespace host::gtk {

// A key no keyboard sends, which the page ignores.
inline constexpr guint kMarkerKey = GDK_KEY_VoidSymbol;

// A press of the marker key aimed at the view; null when the view cannot take keys (never shown, or its X
// window has gone). Unhandled by the page, it comes back through the view's window after every key given
// to the view before it.
GdkEventPtr marker_key(GtkWidget* view);
// One of the marker keys that keep the input in order (not a closing window's).
bool is_order_marker(const GdkEventKey* event);

// Keeps a window's input in the order it was given. The view passes keys and pointer events to its page
// through separate queues, each sent on only once the page has taken the one before, so a click could
// overtake the keys typed before it (they went into the clicked field) and a key the click before it (End,
// then the click that was to place the caret). Here a pointer event waits until the keys given to the
// view before it are through (a marker key follows them), a key waits until the pointer event before it
// is through (a call to the page, answered after it), and whatever comes meanwhile waits behind them.
// A wait lasts while the page makes progress (close_watch.h); after that what waits is given at once.
class InputOrder {
 public:
  InputOrder(GtkWidget* window, WebKitWebView* view);
  ~InputOrder();
  InputOrder(const InputOrder&) = delete;
  InputOrder& operator=(const InputOrder&) = delete;

  // A key the host makes (a closing window's marker): the view gets it after the input waiting here.
  void give_key(GdkEventPtr key);

  // Callbacks of input_order.cpp.
  // An event from the display for this window; false when it is none of the ones kept in order.
  bool take(GdkEvent* event);
  void marker_back(guint32 number);
  void pointer_answered(std::uint64_t call);
  void look();
  void pump();
  // Gives every waiting event now and forgets what was asked of the page.
  void give_all();
  void window_going();

 private:
  struct Held {
    GdkEventPtr event;
    bool to_view;  // made by the host: straight to the view, not through the window's key handling
  };

  bool may_give_now(const GdkEvent* event) const;
  void give(GdkEvent* event, bool to_view);
  void hold(GdkEventPtr event, bool to_view);
  void ask_after_keys();
  void ask_after_pointer();
  void schedule_pump();
  bool keys_out() const { return keys_confirmed_ < keys_given_; }

  GtkWidget* window_;
  WebKitWebView* view_;
  std::deque<Held> held_;
  // Keys given to the view, and how many of them its page is known to have handled.
  std::uint64_t keys_given_ = 0;
  std::uint64_t keys_confirmed_ = 0;
  // The marker keys on their way, each with the keys given before it.
  struct Marker {
    guint32 number;
    std::uint64_t keys;
  };
  std::deque<Marker> markers_;
  guint32 markers_sent_ = 0;
  // The call that follows the last pointer event given, while unanswered.
  std::optional<std::uint64_t> pointer_call_;
  std::uint64_t calls_ = 0;
  // Cancels the calls to the page once this is gone.
  GObjectPtr<GCancellable> calls_cancel_;
  std::optional<CloseWatch> watch_;
  // The last answer of the page (a marker back, a call answered) while input waits.
  CloseWatch::Clock::time_point last_answer_{};
  guint ticker_ = 0;
  guint pump_source_ = 0;
  bool giving_ = false;
  bool gone_ = false;
};

}  // namespace host::gtk
