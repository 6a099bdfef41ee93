#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "close_watch.h"
#include "gdk_event_ptr.h"

namespace host::gtk {

class GtkHost;
struct HostWindow;

// Keys typed for a window whose page cannot take them yet. From a moment on (the press of the keys
// that opened the window) every key that reaches a window of ours belongs to that window: the keys
// wait here in the order they came until its page says it takes keys, then go to its view; until the
// window has the keyboard focus, keys that still reach another window of ours follow them there.
// A page that shows no progress for as long as a closing page is given (close_watch.h), or makes no
// call while its web process spends 30 s of CPU time, is given up on: the keys held so far go to its
// view as they are, and later keys go where the display sends them.
class KeyHolds {
 public:
  explicit KeyHolds(GtkHost& host) : host_(host) {}
  ~KeyHolds();
  KeyHolds(const KeyHolds&) = delete;
  KeyHolds& operator=(const KeyHolds&) = delete;

  // Main thread. Every window, once built: its keys and its page's word pass through here.
  void watch(HostWindow& window);
  // Main thread. Keys from `since` on go to the window `label`; an earlier hold keeps what it has.
  void begin(const std::string& label, std::uint32_t since);

  // Signal handlers, main thread.
  bool take(HostWindow& at, const GdkEventKey* event);
  void page_takes_keys(HostWindow& window);
  void focus_changed(HostWindow& window);
  void look();

 private:
  struct Hold {
    std::string label;
    std::uint32_t since;
    std::vector<GdkEventPtr> keys;
    bool ready = false;
    // Only the newest hold takes new keys.
    bool collecting = true;
    CloseWatch watch;
    std::uint64_t ipc_seen = 0;
  };

  std::list<Hold>::iterator find(const std::string& label);
  // Hands the held keys to the view in order.
  void release(Hold& hold, HostWindow& window);
  // The hold has nothing left to do once its keys are out and no more can come for it.
  bool done(const Hold& hold, HostWindow& window) const;
  void tick(bool on);

  GtkHost& host_;
  std::list<Hold> holds_;
  guint ticker_ = 0;
};

}  // namespace host::gtk
