/*
 * Turns a window's configure notices into move and resize events, emitting each only when the
 * physical-pixel position or size differs from the value last reported.
 */
#include "gtk_host.h"
#include "window_geometry.h"

namespace host::gtk {

void GtkHost::window_configured(HostWindow& window) {
  Point position = outer_position(GTK_WINDOW(window.window));
  Size size = inner_size(GTK_WINDOW(window.window));
  if (window.reported_position != position) {
    window.reported_position = position;
    (void)emit(window.label, "host:window-moved", point_json(position));
  }
  if (window.reported_size != size) {
    window.reported_size = size;
    (void)emit(window.label, "host:window-resized", size_json(size));
  }
}

}  // namespace host::gtk
