/*
 * Registers the read-only window commands. A table maps each query name to a function that renders
 * the calling window's state as JSON text, and each entry becomes a command that replies with that
 * text. Positions and sizes go through the geometry helpers in physical pixels. The theme, cursor
 * and monitor answers read GTK settings, the default seat's pointer and the monitor helpers. Two
 * commands are handled apart from the table: monitor_from_point reads numeric x and y arguments,
 * and get_all_windows lists every label the host knows.
 */
#include <cctype>
#include <string>

#include "command_args.h"
#include "gtk_host.h"
#include "host/json.h"
#include "monitors.h"
#include "window_commands.h"
#include "window_geometry.h"

namespace host::gtk {

namespace {

using Query = std::string (*)(HostWindow&);

GtkWindow* gtk(HostWindow& window) { return GTK_WINDOW(window.window); }

// JSON literals, not quoted strings.
std::string boolean(bool value) { return value ? "true" : "false"; }

bool has_state(HostWindow& window, GdkWindowState state) {
  // A window that is not realised has no GdkWindow and reports no state, so is_fullscreen and
  // is_minimized then answer false.
  GdkWindow* gdk = gtk_widget_get_window(window.window);
  return gdk != nullptr && (gdk_window_get_state(gdk) & state) != 0;
}

std::string theme(HostWindow& window) {
  GtkSettings* settings = gtk_widget_get_settings(window.window);
  gboolean prefer_dark = FALSE;
  char* raw_name = nullptr;
  // Reads both properties in one call; the theme name comes back as a newly allocated copy, hence
  // the g_free below.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &raw_name, nullptr);
  std::string name = raw_name != nullptr ? raw_name : "";
  g_free(raw_name);
  // Lowercased so that a name such as "Adwaita-Dark" still matches the "-dark" suffix.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "Adwaita-dark" gives dark; "Adwaita" gives dark only when the prefer-dark setting is on.
  bool dark = prefer_dark || name.ends_with("-dark") || name.ends_with(":dark");
  // Quoted, so the reply is a JSON string.
  return dark ? "\"dark\"" : "\"light\"";
}

std::string cursor_position(HostWindow& window) {
  GdkDisplay* display = gtk_widget_get_display(window.window);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  // Without a pointer device the reply is {"x":0,"y":0}.
  if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
  long scale = scale_of(window.window);
  return point_json({x * scale, y * scale});
}

// Each lambda captures nothing, so it converts to a plain Query pointer and the table can be
// constexpr.
constexpr std::pair<std::string_view, Query> QUERIES[] = {
    {"outer_position", [](HostWindow& w) { return point_json(outer_position(gtk(w))); }},
    {"inner_position", [](HostWindow& w) { return point_json(inner_position(gtk(w))); }},
    {"inner_size", [](HostWindow& w) { return size_json(inner_size(gtk(w))); }},
    {"outer_size", [](HostWindow& w) { return size_json(outer_size(gtk(w))); }},
    {"scale_factor", [](HostWindow& w) { return std::to_string(scale_of(w.window)); }},
    {"title",
     [](HostWindow& w) {
       // GTK gives null for a window with no title; the reply is then an empty JSON string.
       const char* title = gtk_window_get_title(gtk(w));
       return json_string(title != nullptr ? title : "");
     }},
    {"is_always_on_top", [](HostWindow& w) { return boolean(w.keep_above); }},
    {"is_closable", [](HostWindow& w) { return boolean(gtk_window_get_deletable(gtk(w))); }},
    {"is_decorated", [](HostWindow& w) { return boolean(gtk_window_get_decorated(gtk(w))); }},
    {"is_enabled", [](HostWindow& w) { return boolean(gtk_widget_get_sensitive(w.window)); }},
    {"is_focused", [](HostWindow& w) { return boolean(gtk_window_is_active(gtk(w))); }},
    {"is_fullscreen", [](HostWindow& w) { return boolean(has_state(w, GDK_WINDOW_STATE_FULLSCREEN)); }},
    // GTK lets the window manager maximise exactly the resizable windows.
    {"is_maximizable", [](HostWindow& w) { return boolean(gtk_window_get_resizable(gtk(w))); }},
    {"is_maximized", [](HostWindow& w) { return boolean(gtk_window_is_maximized(gtk(w))); }},
    // Every normal GTK 3 top-level can be minimised; the host builds no other kind.
    {"is_minimizable",
     [](HostWindow& w) { return boolean(gtk_window_get_type_hint(gtk(w)) == GDK_WINDOW_TYPE_HINT_NORMAL); }},
    {"is_minimized", [](HostWindow& w) { return boolean(has_state(w, GDK_WINDOW_STATE_ICONIFIED)); }},
    {"is_resizable", [](HostWindow& w) { return boolean(gtk_window_get_resizable(gtk(w))); }},
    {"is_visible", [](HostWindow& w) { return boolean(gtk_widget_get_visible(w.window)); }},
    {"theme", theme},
    {"cursor_position", cursor_position},
    {"current_monitor", [](HostWindow& w) { return monitor_json(window_monitor(gtk(w))); }},
    {"available_monitors", [](HostWindow& w) { return monitors_json(all_monitors(gtk_widget_get_display(w.window))); }},
    {"primary_monitor", [](HostWindow& w) { return monitor_json(primary_monitor(gtk_widget_get_display(w.window))); }},
};

// The arguments are checked in order, so a request missing both x and y reports only the error for
// x.
void monitor_from_point(CommandRequest& request, HostWindow& window) {
  Result<double> x = number_arg(request, "x");
  if (!x) return request.reply(CommandReply::error(x.error()));
  Result<double> y = number_arg(request, "y");
  if (!y) return request.reply(CommandReply::error(y.error()));
  request.reply(
      CommandReply::json(monitor_json(monitor_at(gtk_widget_get_display(window.window), x.value(), y.value()))));
}

}  // namespace

void add_window_queries(FrameworkCommands& commands, GtkHost& host) {
  // The query pointer is copied into each handler, so the handlers do not depend on the table.
  for (const auto& [name, query] : QUERIES)
    add_window_command(commands, host, name, [query](CommandRequest& request, HostWindow& window) {
      request.reply(CommandReply::json(query(window)));
    });
  add_window_command(commands, host, "monitor_from_point", monitor_from_point);
  // The calling window must still exist, but the answer covers every window the host knows.
  add_window_command(commands, host, "get_all_windows", [&host](CommandRequest& request, HostWindow&) {
    std::string list = "[";
    // The list holds only "[" until the first label is added, so a comma goes before every label
    // but the first; labels a and b give ["a","b"].
    for (const std::string& label : host.window_labels()) list += (list.size() > 1 ? "," : "") + json_string(label);
    request.reply(CommandReply::json(list + "]"));
  });
}

}  // namespace host::gtk
