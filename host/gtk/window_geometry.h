#pragma once

#include <gtk/gtk.h>

#include <string>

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
// A logical length as GTK takes it: rounded, at least 1.
int logical_length(double value);
// The outer frame's top-left corner in desktop coordinates.
Point outer_position(GtkWindow* window);
// The content area's top-left corner in desktop coordinates.
Point inner_position(GtkWindow* window);
Size inner_size(GtkWindow* window);
Size outer_size(GtkWindow* window);
// Sets the content size in logical pixels (at least 1 x 1); the size hints still apply.
void resize_inner(GtkWindow* window, double logical_width, double logical_height);

std::string point_json(Point point);
std::string size_json(Size size);

}  // namespace host::gtk
