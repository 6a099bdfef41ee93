/*
 * Implements the desktop opener with GIO: it launches a URI with its default handler, opens a
 * folder by turning its path into a file URI and launching that, and shows an item by calling
 * ShowItems on the org.freedesktop.FileManager1 session-bus service. Each asynchronous step
 * heap-allocates its completion state and passes ownership as the callback's user data. The
 * callback takes it back into a unique_ptr, so it is freed on every path. Each result reaches the
 * caller's DesktopDone as an empty success or as a failure carrying the GError message or a
 * fallback text.
 */
#include <gio/gio.h>

#include <functional>
#include <memory>

#include "common/main_context.h"
#include "host/plugins.h"

namespace host {

namespace {

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, ObjectUnref>;

// The fallback text covers a GIO failure that sets no GError.
Result<void> failure(const GErrorPtr& error, const char* fallback) { return fail(error ? error->message : fallback); }

void launched(GObject*, GAsyncResult* result, gpointer data) {
  // Reclaims the DesktopDone that launch_uri released, so it is destroyed after it has been
  // called.
  std::unique_ptr<DesktopDone> done(static_cast<DesktopDone*>(data));
  GError* raw = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri_finish(result, &raw);
  GErrorPtr error(raw);
  (*done)(ok ? Result<void>() : failure(error, "could not open the address"));
}

void launch_uri(std::string uri, DesktopDone done) {
  on_main_context([uri = std::move(uri), done = std::move(done)] {
    // Copied rather than moved: the lambda is not mutable, so its captures are const.
    auto pending = std::make_unique<DesktopDone>(done);
    // The release hands ownership to launched, which wraps the pointer in a unique_ptr again.
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, launched, pending.release());
  });
}

Result<std::string> file_uri(const std::string& path) {
  GError* raw = nullptr;
  // Returns null on failure, for example for a path that is not absolute.
  std::unique_ptr<gchar, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, &raw), &g_free);
  GErrorPtr error(raw);
  if (!uri) return fail(error ? error->message : "not a file path");
  return std::string(uri.get());
}

void open_folder(std::string path, DesktopDone done) {
  Result<std::string> uri = file_uri(path);
  // A bad path is reported at once, on the caller's thread, without going through the main
  // context.
  if (!uri) return done(fail(uri.error()));
  launch_uri(std::move(uri).value(), std::move(done));
}

struct ShowItem {
  std::string uri;
  DesktopDone done;
  // Filled in by got_bus and kept so that shown can finish the call on the same connection; it is
  // unref'd together with the ShowItem.
  ConnectionPtr bus;
};

void shown(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowItem> call(static_cast<ShowItem*>(data));
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(call->bus.get(), result, &raw);
  GErrorPtr error(raw);
  // Only whether there is a reply matters; its contents are dropped.
  if (reply != nullptr) g_variant_unref(reply);
  call->done(reply != nullptr ? Result<void>() : failure(error, "the file manager did not answer"));
}

void got_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowItem> call(static_cast<ShowItem*>(data));
  GError* raw = nullptr;
  call->bus.reset(g_bus_get_finish(result, &raw));
  GErrorPtr error(raw);
  if (!call->bus) return call->done(failure(error, "no session bus"));
  const gchar* uris[] = {call->uri.c_str(), nullptr};
  // Taken before the call because call.release() sits in the same argument list, and the order in
  // which arguments are evaluated is unspecified.
  GDBusConnection* bus = call->bus.get();
  // Sends a one-element URI array and an empty second string; a timeout of -1 uses the default.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, shown, call.release());
}

void show_item(std::string path, DesktopDone done) {
  Result<std::string> uri = file_uri(path);
  if (!uri) return done(fail(uri.error()));
  on_main_context([uri = std::move(uri).value(), done = std::move(done)] {
    // The bus starts null and is set once g_bus_get completes.
    auto call = std::make_unique<ShowItem>(ShowItem{uri, done, nullptr});
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, got_bus, call.release());
  });
}

}  // namespace

DesktopOpener gio_desktop_opener() { return {launch_uri, show_item, open_folder}; }

}  // namespace host
