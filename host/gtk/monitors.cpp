/*
 * Reads GDK's monitors and reports them to pages as JSON. describe() turns a monitor's logical
 * geometry and work area into physical pixels by multiplying by its scale. The lookup functions
 * choose which monitors to describe, and desktop_extent bounds all monitors in logical pixels.
 */
#include "monitors.h"

#include <algorithm>

#include "host/json.h"

namespace host::gtk {

namespace {

MonitorInfo describe(GdkMonitor* monitor) {
  MonitorInfo info;
  // GTK 3 has no connector name; the model is the closest stand-in (RandR gives the output name there).
  const char* model = gdk_monitor_get_model(monitor);
  if (model != nullptr && model[0] != '\0') info.name = model;
  // A scale of 0 would zero every rectangle, so it is raised to 1.
  info.scale_factor = std::max(1, gdk_monitor_get_scale_factor(monitor));
  // Held as long so the products below are computed in long.
  long scale = info.scale_factor;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  // Example: a monitor at logical 1920,0 of 1280x720 with scale 2 gives position 3840,0 and size
  // 2560x1440.
  info.position = {area.x * scale, area.y * scale};
  info.size = {area.width * scale, area.height * scale};
  gdk_monitor_get_workarea(monitor, &area);
  info.work_position = {area.x * scale, area.y * scale};
  info.work_size = {area.width * scale, area.height * scale};
  return info;
}

}  // namespace

std::vector<MonitorInfo> all_monitors(GdkDisplay* display) {
  std::vector<MonitorInfo> monitors;
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i)
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) monitors.push_back(describe(monitor));
  return monitors;
}

std::optional<MonitorInfo> primary_monitor(GdkDisplay* display) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Falls back to the first monitor when none is marked primary.
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return std::nullopt;
  return describe(monitor);
}

std::optional<MonitorInfo> window_monitor(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window)), gdk);
  if (monitor == nullptr) return std::nullopt;
  return describe(monitor);
}

std::optional<MonitorInfo> monitor_at(GdkDisplay* display, double x, double y) {
  // GDK would answer the nearest monitor for a point outside them all; pages are told "none" instead.
  for (MonitorInfo& monitor : all_monitors(display)) {
    // The box is half-open, so a point on a shared edge belongs to the monitor that starts there.
    // In the example, x = 3840 lies in that monitor, not in the one ending at 3840.
    if (x >= static_cast<double>(monitor.position.x) && y >= static_cast<double>(monitor.position.y) &&
        x < static_cast<double>(monitor.position.x + monitor.size.width) &&
        y < static_cast<double>(monitor.position.y + monitor.size.height))
      return std::move(monitor);
  }
  return std::nullopt;
}

LogicalSize desktop_extent(GdkDisplay* display) {
  // 32767 is returned on both sides when no extent can be measured.
  constexpr int X_LIMIT = 32767;
  int count = gdk_display_get_n_monitors(display);
  if (count == 0) return {X_LIMIT, X_LIMIT};
  // The bounds start inverted so the first monitor sets all four.
  int left = X_LIMIT, top = X_LIMIT, right = -X_LIMIT, bottom = -X_LIMIT;
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == nullptr) continue;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    left = std::min(left, area.x);
    top = std::min(top, area.y);
    right = std::max(right, area.x + area.width);
    bottom = std::max(bottom, area.y + area.height);
  }
  // When every monitor is null the bounds stay inverted and the fallback applies.
  if (right <= left || bottom <= top) return {X_LIMIT, X_LIMIT};
  return {right - left, bottom - top};
}

std::string monitor_json(const MonitorInfo& monitor) {
  // A monitor without a model name reports JSON null.
  std::string name = monitor.name ? json_string(*monitor.name) : "null";
  return "{\"name\":" + name + ",\"position\":" + point_json(monitor.position) +
         ",\"size\":" + size_json(monitor.size) + ",\"workArea\":{\"position\":" + point_json(monitor.work_position) +
         ",\"size\":" + size_json(monitor.work_size) + "},\"scaleFactor\":" + std::to_string(monitor.scale_factor) +
         "}";
}

std::string monitor_json(const std::optional<MonitorInfo>& monitor) {
  return monitor ? monitor_json(*monitor) : "null";
}

std::string monitors_json(const std::vector<MonitorInfo>& monitors) {
  std::string list = "[";
  // A comma goes before each element after the first.
  for (std::size_t i = 0; i < monitors.size(); ++i) list += (i ? "," : "") + monitor_json(monitors[i]);
  return list + "]";
}

}  // namespace host::gtk
