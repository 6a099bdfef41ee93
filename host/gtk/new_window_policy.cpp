/*
 * Opens a link that an app page asks to show in a new window with the desktop's default handler,
 * and creates no web view for it.
 */
#include <cstdio>

#include "gtk_host.h"
#include "ipc_codec.h"

namespace host::gtk {

namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer uri) {
  GCharPtr address(static_cast<char*>(uri));
  GError* raw = nullptr;
  g_app_info_launch_default_for_uri_finish(result, &raw);
  GErrorPtr error(raw);
  if (error) std::fprintf(stderr, "could not open %s: %s\n", address.get(), error->message);
}

}  // namespace

void GtkHost::new_window_requested(HostWindow& window, WebKitNavigationAction* action) {
  const char* page = webkit_web_view_get_uri(window.view);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Pages that are not app URLs get nothing, as do URLs the window's capabilities do not allow.
  if (page == nullptr || uri == nullptr || !is_app_url(page)) return;
  if (!app_->context.capabilities.may_open_url(window.label, APP_ORIGIN, uri)) return;
  // The g_strdup copy goes through as user data; on_launched takes ownership of it, frees it, and
  // uses it in the error message.
  g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, on_launched, g_strdup(uri));
}

}  // namespace host::gtk
