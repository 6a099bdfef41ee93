#pragma once

#include <gtk/gtk.h>

namespace host::gtk {

// Edges and corners by which the mouse resizes a window that has no frame of the window manager's:
// over the few pixels along the border of `view`, which covers its window, the pointer shows the
// cursor of that edge or corner and a left press starts the window manager's resize from there.
// The view sees these events before its page does, so the page never gets them.
void add_resize_edges(GtkWidget* view);

}  // namespace host::gtk
