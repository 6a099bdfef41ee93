#include "resize_edges.h"

#include <memory>
#include <optional>

#include "gobject_ptr.h"

namespace host::gtk {

namespace {

// Logical pixels: the width of the border that resizes, and how far from a corner along an edge the
// corner is taken instead (a few pixels square would be too hard to hit).
constexpr int kBorder = 4;
constexpr int kCornerReach = 16;

struct EdgeCursor {
  GdkWindowEdge edge;
  const char* name;
};

// By row (top, middle, bottom) and column (left, middle, right); the middle one is never taken.
constexpr EdgeCursor kEdges[3][3] = {
    {{GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize"},
     {GDK_WINDOW_EDGE_NORTH, "n-resize"},
     {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize"}},
    {{GDK_WINDOW_EDGE_WEST, "w-resize"}, {GDK_WINDOW_EDGE_WEST, nullptr}, {GDK_WINDOW_EDGE_EAST, "e-resize"}},
    {{GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize"},
     {GDK_WINDOW_EDGE_SOUTH, "s-resize"},
     {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize"}},
};

// The cursor the page had set when the pointer came onto an edge, given back when it leaves.
struct EdgeHover {
  bool on_edge = false;
  GObjectPtr<GdkCursor> page_cursor;
  GObjectPtr<GdkCursor> edge_cursor;
  GObjectPtr<GdkWindow> window;
  gulong cursor_watch = 0;
};

// 0, 1 or 2: before `low`, between, from `high` on.
int band(double at, int low, int high) { return at < low ? 0 : at >= high ? 2 : 1; }

constexpr guint kButtons = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK;

// While a button is held, a drag begun in the page (a text selection, an ink stroke) goes on over
// the border and past it: the page keeps getting the pointer.
std::optional<EdgeCursor> edge_at(GtkWidget* view, GdkWindow* event_window, double x, double y, guint state) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  if (event_window != gtk_widget_get_window(view) || !GTK_IS_WINDOW(toplevel) ||
      !gtk_window_get_resizable(GTK_WINDOW(toplevel)) || (state & kButtons) != 0)
    return std::nullopt;
  int width = gtk_widget_get_allocated_width(view);
  int height = gtk_widget_get_allocated_height(view);
  if (x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
  int row = band(y, kBorder, height - kBorder);
  int column = band(x, kBorder, width - kBorder);
  if (row == 1 && column == 1) return std::nullopt;
  // On the top or bottom edge, near the left or right end: that corner; likewise down the sides.
  if (row != 1) column = band(x, kCornerReach, width - kCornerReach);
  if (column != 1) row = band(y, kCornerReach, height - kCornerReach);
  return kEdges[row][column];
}

GdkCursor* new_ref(GdkCursor* cursor) { return cursor != nullptr ? GDK_CURSOR(g_object_ref(cursor)) : nullptr; }

// The page answers a move some time after it; a cursor it sets for a move made before the pointer
// reached the edge is kept for later, and the edge's cursor stays.
void on_cursor_set(GdkWindow* window, GParamSpec*, gpointer data) {
  auto* hover = static_cast<EdgeHover*>(data);
  GdkCursor* now = gdk_window_get_cursor(window);
  if (now == hover->edge_cursor.get()) return;
  hover->page_cursor.reset(new_ref(now));
  gdk_window_set_cursor(window, hover->edge_cursor.get());
}

void leave_edge(EdgeHover* hover) {
  if (!hover->on_edge) return;
  g_signal_handler_disconnect(hover->window.get(), hover->cursor_watch);
  gdk_window_set_cursor(hover->window.get(), hover->page_cursor.get());
  *hover = EdgeHover{};
}

gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer data) {
  auto* hover = static_cast<EdgeHover*>(data);
  std::optional<EdgeCursor> edge = edge_at(view, event->window, event->x, event->y, event->state);
  if (!edge) {
    leave_edge(hover);
    return FALSE;
  }
  if (!hover->on_edge) {
    hover->page_cursor.reset(new_ref(gdk_window_get_cursor(event->window)));
    hover->window.reset(GDK_WINDOW(g_object_ref(event->window)));
    hover->cursor_watch = g_signal_connect(event->window, "notify::cursor", G_CALLBACK(on_cursor_set), hover);
    hover->on_edge = true;
  }
  hover->edge_cursor.reset(gdk_cursor_new_from_name(gdk_window_get_display(event->window), edge->name));
  gdk_window_set_cursor(event->window, hover->edge_cursor.get());
  return TRUE;
}

gboolean on_press(GtkWidget* view, GdkEventButton* event, gpointer) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  std::optional<EdgeCursor> edge = edge_at(view, event->window, event->x, event->y, event->state);
  if (!edge) return FALSE;
  // Only the press itself starts a resize; the second and third press of a double click end here too.
  if (event->type == GDK_BUTTON_PRESS)
    gtk_window_begin_resize_drag(GTK_WINDOW(gtk_widget_get_toplevel(view)), edge->edge,
                                 static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                                 static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

void free_hover(gpointer data, GClosure*) {
  std::unique_ptr<EdgeHover> owned(static_cast<EdgeHover*>(data));
  if (owned->on_edge) g_signal_handler_disconnect(owned->window.get(), owned->cursor_watch);
}

}  // namespace

void add_resize_edges(GtkWidget* view) {
  // Before the view's own handlers, which pass every event to the page.
  g_signal_connect_data(view, "motion-notify-event", G_CALLBACK(on_motion), std::make_unique<EdgeHover>().release(),
                        free_hover, G_CONNECT_DEFAULT);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), nullptr);
}

}  // namespace host::gtk
