#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "window_geometry.h"

namespace host::gtk {

// One display as pages see it; rectangles in physical pixels (logical times the display's scale).
struct MonitorInfo {
  std::optional<std::string> name;
  Point position;
  Size size;
  Point work_position;
  Size work_size;
  int scale_factor = 1;
};

std::vector<MonitorInfo> all_monitors(GdkDisplay* display);
// The display's primary monitor, else its first; none without monitors.
std::optional<MonitorInfo> primary_monitor(GdkDisplay* display);
// The monitor that holds most of the window; none while the window has never been shown.
std::optional<MonitorInfo> window_monitor(GtkWindow* window);
// The monitor whose area holds the physical point, if any.
std::optional<MonitorInfo> monitor_at(GdkDisplay* display, double x, double y);
// The logical size of the box around every monitor; the X limit on each side without monitors.
LogicalSize desktop_extent(GdkDisplay* display);

std::string monitor_json(const MonitorInfo& monitor);
// JSON null when there is none.
std::string monitor_json(const std::optional<MonitorInfo>& monitor);
std::string monitors_json(const std::vector<MonitorInfo>& monitors);

}  // namespace host::gtk
