#pragma once

#include <gtk/gtk.h>

#include <string>

#include "content_size.h"

namespace host::gtk {

// Physical pixels: logical (GTK) pixels times the window's scale factor.
struct Point {
  long x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
struct Size {
  long width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

int scale_of(GtkWidget* window);
// The content size the window gets when asked for this one in logical pixels: within the desktop,
// and small enough for its web view to draw (fit_content_size).
LogicalSize fitted_content(GtkWidget* window, double logical_width, double logical_height);
// The outer frame's top-left corner in desktop coordinates.
Point outer_position(GtkWindow* window);
// The content area's top-left corner in desktop coordinates.
Point inner_position(GtkWindow* window);
Size inner_size(GtkWindow* window);
Size outer_size(GtkWindow* window);
// Sets the content size in logical pixels, as fitted_content gives it; the size hints still apply.
void resize_inner(GtkWindow* window, double logical_width, double logical_height);

std::string point_json(Point point);
std::string size_json(Size size);

}  // namespace host::gtk
