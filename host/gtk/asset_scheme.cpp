/*
 * Serves asset-scheme requests from the app's assets, answering 200 with the bytes and content
 * type, or failing the request with not-found.
 */
#include "gtk_host.h"
#include "host/assets.h"
#include "scheme_response.h"

namespace host::gtk {

void GtkHost::handle_asset(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A missing or relative path is served as the root.
  Result<ServedAsset> served = serve_asset(app_->context.assets, path != nullptr && path[0] == '/' ? path : "/");
  if (!served) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  finish_request(request, {200, served.value().content_type, std::move(served.value().bytes)});
}

}  // namespace host::gtk
