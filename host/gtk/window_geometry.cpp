/*
 * Reads and sets window geometry in physical pixels, multiplying GTK's logical pixels by the
 * window's scale factor, and writes points and sizes as JSON objects. Inner size and outer
 * position come from GTK's window calls. Outer size and inner position need the mapped GDK window;
 * before it is mapped, each falls back to the other of its pair.
 */
#include "window_geometry.h"

#include <algorithm>

#include "monitors.h"

namespace host::gtk {

namespace {

GdkWindow* mapped_gdk_window(GtkWindow* window) {
  return gtk_widget_get_mapped(GTK_WIDGET(window)) ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
}

}  // namespace

// Clamped to at least 1, so a reported scale of 0 cannot zero every converted value.
int scale_of(GtkWidget* window) { return std::max(1, gtk_widget_get_scale_factor(window)); }

LogicalSize fitted_content(GtkWidget* window, double logical_width, double logical_height) {
  return fit_content_size(logical_width, logical_height, desktop_extent(gtk_widget_get_display(window)),
                          scale_of(window));
}

Point outer_position(GtkWindow* window) {
  // With the default north-west gravity this is the frame's corner (or the requested one while hidden).
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  // Widened to long before multiplying; at scale 2 a logical x of 640 becomes 1280.
  long scale = scale_of(GTK_WIDGET(window));
  return {x * scale, y * scale};
}

Point inner_position(GtkWindow* window) {
  GdkWindow* gdk = mapped_gdk_window(window);
  // Unmapped: the inner position is reported as the outer one until the window is shown.
  if (gdk == nullptr) return outer_position(window);
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  long scale = scale_of(GTK_WIDGET(window));
  return {x * scale, y * scale};
}

Size inner_size(GtkWindow* window) {
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  long scale = scale_of(GTK_WIDGET(window));
  return {width * scale, height * scale};
}

Size outer_size(GtkWindow* window) {
  GdkWindow* gdk = mapped_gdk_window(window);
  // Unmapped: no frame extents exist yet, so the outer size is reported as the inner size.
  if (gdk == nullptr) return inner_size(window);
  GdkRectangle frame{};
  // The frame extents include the decorations, which is why this differs from inner_size once
  // mapped.
  gdk_window_get_frame_extents(gdk, &frame);
  long scale = scale_of(GTK_WIDGET(window));
  return {frame.width * scale, frame.height * scale};
}

void resize_inner(GtkWindow* window, double logical_width, double logical_height) {
  // gtk_window_resize takes logical pixels, so the fitted size is passed unscaled.
  LogicalSize size = fitted_content(GTK_WIDGET(window), logical_width, logical_height);
  gtk_window_resize(window, size.width, size.height);
}

std::string point_json(Point point) {
  // For x 10 and y -5 this gives {"x":10,"y":-5}.
  return "{\"x\":" + std::to_string(point.x) + ",\"y\":" + std::to_string(point.y) + "}";
}

std::string size_json(Size size) {
  return "{\"width\":" + std::to_string(size.width) + ",\"height\":" + std::to_string(size.height) + "}";
}

}  // namespace host::gtk
