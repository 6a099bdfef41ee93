/*
 * Links GDK windows to their X side. A single filter reports each X window of ours that another
 * client destroys, a lookup gives a GDK window's X id, and a helper runs requests under a GDK
 * error trap. Switching the watch on or off also switches the dropping of errors about resources
 * that no longer exist.
 */
#include "x11_windows.h"

#include <gdk/gdkx.h>

#include "x11_gone_errors.h"

namespace host::gtk {

namespace {

struct Watch {
  XWindowDestroyed destroyed;
  void* data;
};

GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* event = static_cast<XEvent*>(native);
  // The notice to the window itself, not the one its parent gets.
  if (event->type == DestroyNotify && event->xdestroywindow.event == event->xdestroywindow.window) {
    auto* watch = static_cast<Watch*>(data);
    watch->destroyed(event->xdestroywindow.window, watch->data);
  }
  // GDK still handles every event, including this one, after the callback.
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void watch_x_destroy(XWindowDestroyed destroyed, void* data, bool on) {
  // One watch per process, as the host is one.
  static Watch watch{};
  drop_gone_resource_errors(gdk_display_get_default(), on);
  if (on) {
    watch = Watch{destroyed, data};
    gdk_window_add_filter(nullptr, on_x_event, &watch);
  } else {
    gdk_window_remove_filter(nullptr, on_x_event, &watch);
  }
}

unsigned long x_id_of(GdkWindow* window) {
  return window != nullptr && GDK_IS_X11_WINDOW(window) ? gdk_x11_window_get_xid(window) : 0;
}

void ignoring_x_errors(GdkDisplay* display, const std::function<void()>& act) {
  // Errors caused by act go to the trap and are dropped when it is popped, not passed to GDK's
  // handler.
  gdk_x11_display_error_trap_push(display);
  act();
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace host::gtk
