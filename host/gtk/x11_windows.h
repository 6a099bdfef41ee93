#pragma once

#include <gdk/gdk.h>

#include <functional>

namespace host::gtk {

// The X side of our windows, kept apart from the headers that Xlib's macros would break.

// Calls `destroyed` with the id of each X window of ours that another client destroys, before GDK
// handles it; the X errors of GDK's requests on such a window end nothing. On while `on`; `data`
// identifies the watch.
using XWindowDestroyed = void (*)(unsigned long xid, void* data);
void watch_x_destroy(XWindowDestroyed destroyed, void* data, bool on);

// The X id of a GDK window, 0 when it is not an X window.
unsigned long x_id_of(GdkWindow* window);

// Runs `act` with the X errors it causes ignored: for requests on an X window that is gone already.
void ignoring_x_errors(GdkDisplay* display, const std::function<void()>& act);

}  // namespace host::gtk
