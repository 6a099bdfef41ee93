#include "gtk_host.h"
#include "x11_windows.h"

namespace host::gtk {

namespace {

void on_x_window_destroyed(unsigned long xid, void* host) { static_cast<GtkHost*>(host)->x_window_destroyed(xid); }

}  // namespace

// Another client may destroy one of our X windows (xdotool windowclose, a window manager's kill).
// Left to GDK, the widget would be disposed of at once over a window that no longer exists: the
// page's latest input unsaved, and criticals from the parts of GTK that find their frame clock gone.
// Instead the widget lets go of its X resources now, while GDK still holds them whole, and the window
// closes in order without them: its page lives in the web process, not in the X window.
bool GtkHost::x_window_destroyed(unsigned long xid) {
  HostWindow* found = nullptr;
  {
    std::lock_guard lock(windows_mutex_);
    for (auto& [label, window] : windows_)
      if (x_id_of(gtk_widget_get_window(window->window)) == xid) found = window.get();
  }
  if (found == nullptr) return false;
  ignoring_x_errors(gtk_widget_get_display(found->window), [found] {
    gtk_widget_hide(found->window);
    gtk_widget_unrealize(found->window);
  });
  // A marker key sent before could no longer come back through the window.
  found->close.marker_sent = false;
  close_requested(*found);
  return true;
}

void GtkHost::watch_x_destroy(bool on) { gtk::watch_x_destroy(on_x_window_destroyed, this, on); }

}  // namespace host::gtk
