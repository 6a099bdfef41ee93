/*
 * Registers the window commands that pages can call. Each handler checks its arguments, acts on
 * the window's GtkWindow, and replies exactly once with null or an error. Closing and destroying
 * are deferred until after the reply.
 */
#include <string>

#include "command_args.h"
#include "gtk_host.h"
#include "main_thread.h"
#include "window_commands.h"
#include "window_geometry.h"

namespace host::gtk {

namespace {

void done(CommandRequest& request) { request.reply(CommandReply::null()); }

void fail_with(CommandRequest& request, const std::string& message) { request.reply(CommandReply::error(message)); }

// Ending the window inside its own page's request would tear the web view down under the ipc
// handler: the page gets its answer first, the window ends from the main loop.
void after_reply(GtkHost& host, const std::string& label, void (*end)(GtkWidget*)) {
  // The label is copied and the window is looked up again, so a window that is already gone is
  // skipped; the host is captured by reference.
  post_to_main([&host, label, end] {
    if (HostWindow* window = host.find(label)) end(window->window);
  });
}

void set_size(CommandRequest& request, HostWindow& window) {
  Result<double> width = number_arg(request, "width");
  if (!width) return fail_with(request, width.error());
  Result<double> height = number_arg(request, "height");
  if (!height) return fail_with(request, height.error());
  Result<std::string> unit = string_arg(request, "unit");
  if (!unit) return fail_with(request, unit.error());
  if (unit.value() != "logical" && unit.value() != "physical")
    return fail_with(request, invalid_args_error(request.command, "unit", "expected \"logical\" or \"physical\""));
  if (width.value() < 0) return fail_with(request, invalid_args_error(request.command, "width", "negative size"));
  if (height.value() < 0) return fail_with(request, invalid_args_error(request.command, "height", "negative size"));
  // Example: physical 1600x1200 at scale 2 resizes to 800x600 logical.
  double scale = unit.value() == "physical" ? scale_of(window.window) : 1;
  resize_inner(GTK_WINDOW(window.window), width.value() / scale, height.value() / scale);
  done(request);
}

void start_dragging(CommandRequest& request, HostWindow& window) {
  GdkDisplay* display = gtk_widget_get_display(window.window);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkWindow* gdk = gtk_widget_get_window(window.window);
  // When no drag is possible, the request still succeeds with null.
  if (pointer == nullptr || gdk == nullptr || !gtk_widget_get_mapped(window.window)) return done(request);
  GdkModifierType state{};
  gdk_device_get_state(pointer, gdk, nullptr, &state);
  // The press may be over by the time its request arrives; a move started then would wait for the next one.
  if ((state & GDK_BUTTON1_MASK) == 0) return done(request);
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // Starts a move with button 1 from the pointer's root position.
  gtk_window_begin_move_drag(GTK_WINDOW(window.window), 1, x, y, gtk_get_current_event_time());
  done(request);
}

}  // namespace

void add_window_actions(FrameworkCommands& commands, GtkHost& host) {
  add_window_command(commands, host, "set_size", set_size);
  add_window_command(commands, host, "start_dragging", start_dragging);
  add_window_command(commands, host, "set_always_on_top", [](CommandRequest& request, HostWindow& window) {
    Result<bool> value = bool_arg(request, "value");
    if (!value) return fail_with(request, value.error());
    gtk_window_set_keep_above(GTK_WINDOW(window.window), value.value());
    // The flag is kept on the window beside what GTK was told.
    window.keep_above = value.value();
    done(request);
  });
  add_window_command(commands, host, "set_title", [](CommandRequest& request, HostWindow& window) {
    Result<std::string> title = string_arg(request, "title");
    if (!title) return fail_with(request, title.error());
    gtk_window_set_title(GTK_WINDOW(window.window), title.value().c_str());
    done(request);
  });
  add_window_command(commands, host, "set_focus", [](CommandRequest& request, HostWindow& window) {
    gtk_window_present(GTK_WINDOW(window.window));
    done(request);
  });
  add_window_command(commands, host, "minimize", [](CommandRequest& request, HostWindow& window) {
    gtk_window_iconify(GTK_WINDOW(window.window));
    done(request);
  });
  add_window_command(commands, host, "internal_toggle_maximize", [](CommandRequest& request, HostWindow& window) {
    GtkWindow* gtk = GTK_WINDOW(window.window);
    // A window that is not resizable is left alone, yet the request still succeeds.
    if (gtk_window_get_resizable(gtk)) {
      if (gtk_window_is_maximized(gtk))
        gtk_window_unmaximize(gtk);
      else
        gtk_window_maximize(gtk);
    }
    done(request);
  });
  // Like the window's close button: the close request, then the window closes.
  add_window_command(commands, host, "close", [&host](CommandRequest& request, HostWindow& window) {
    // The reply goes out before the window begins to close.
    done(request);
    after_reply(host, window.label, [](GtkWidget* widget) { gtk_window_close(GTK_WINDOW(widget)); });
  });
  // At once, without a close request.
  add_window_command(commands, host, "destroy", [&host](CommandRequest& request, HostWindow& window) {
    done(request);
    after_reply(host, window.label, gtk_widget_destroy);
  });
}

}  // namespace host::gtk
