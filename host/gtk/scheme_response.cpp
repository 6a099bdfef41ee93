#include "scheme_response.h"

#include <memory>

#include "gobject_ptr.h"

namespace host::gtk {

void finish_request(WebKitURISchemeRequest* request, const IpcAnswer& answer,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
  std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes(g_bytes_new(answer.body.data(), answer.body.size()),
                                                          &g_bytes_unref);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);

  std::unique_ptr<SoupMessageHeaders, decltype(&soup_message_headers_unref)> set(
      soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE), &soup_message_headers_unref);
  if (!answer.content_type.empty()) soup_message_headers_append(set.get(), "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(set.get(), name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), set.release());  // takes the headers
  if (!answer.content_type.empty())
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace host::gtk
