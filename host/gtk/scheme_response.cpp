/*
 * Builds a WebKit scheme response from an IpcAnswer, wrapping the body's own storage in GBytes
 * instead of copying it.
 */
#include "scheme_response.h"

#include <memory>

#include "gobject_ptr.h"

namespace host::gtk {

namespace {

// GBytes over the body's own storage; the body is freed when WebKit lets go of the bytes.
std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes_owning(IpcBody body) {
  auto owned = std::make_unique<IpcBody>(std::move(body));
  std::string_view data = bytes_of(*owned);
  GBytes* bytes = g_bytes_new_with_free_func(
      data.data(), data.size(), [](gpointer held) { std::unique_ptr<IpcBody>(static_cast<IpcBody*>(held)); },
      owned.get());
  // Released only after the GBytes holds the pointer; its free func deletes the body.
  owned.release();  // now owned by the GBytes
  return {bytes, &g_bytes_unref};
}

}  // namespace

void finish_request(WebKitURISchemeRequest* request, IpcAnswer answer,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
  // The size is read before the body is moved out of the answer.
  const gint64 size = static_cast<gint64>(answer.body_view().size());
  auto bytes = bytes_owning(std::move(answer.body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  // The GObjectPtrs drop only our references; the response keeps its stream.
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);

  std::unique_ptr<SoupMessageHeaders, decltype(&soup_message_headers_unref)> set(
      soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE), &soup_message_headers_unref);
  // The content type is set both as a header and through the response's own setter.
  if (!answer.content_type.empty()) soup_message_headers_append(set.get(), "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(set.get(), name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), set.release());  // takes the headers
  if (!answer.content_type.empty())
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace host::gtk
