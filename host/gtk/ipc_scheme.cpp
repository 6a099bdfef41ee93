/*
 * Serves the ipc scheme. Each request is checked for the app's origin and a known window, and a
 * CORS preflight is answered at once. Otherwise the body is read and parsed into a CommandRequest
 * that the app dispatches. The reply travels back through a PendingReply shared by the request's
 * reply callback, which finishes the WebKit request on the main thread. The window's ipc_activity
 * is bumped both when a call starts and when it is answered.
 */
#include <atomic>
#include <functional>
#include <memory>

#include "gtk_host.h"
#include "host/json.h"
#include "host/text.h"
#include "main_thread.h"
#include "scheme_response.h"

namespace host::gtk {

namespace {

using RequestPtr = std::shared_ptr<WebKitURISchemeRequest>;

// The extra reference keeps the request alive past this handler so a later reply can still finish
// it; the deleter drops it with the last holder.
RequestPtr hold(WebKitURISchemeRequest* request) {
  return RequestPtr(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                    [](WebKitURISchemeRequest* r) { g_object_unref(r); });
}

std::vector<std::pair<std::string, std::string>> cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(APP_ORIGIN)}, {"Access-Control-Expose-Headers", "Content-Type"}};
}

void answer_error(WebKitURISchemeRequest* request, unsigned status, std::string_view message) {
  finish_request(request, {status, "application/json", json_string(message)}, cors_headers());
}

// The reply slot of one page call: answers once, on the main thread, whichever thread replies. A slot
// dropped without a reply answers with an error so the page's promise never hangs.
class PendingReply {
 public:
  // `answered` runs on the main thread once the answer is on its way.
  PendingReply(WebKitURISchemeRequest* request, std::function<void()> answered)
      : request_(hold(request)), answered_callback_(std::move(answered)) {}
  // Runs when the last shared owner lets go; if a reply was already sent, the flag makes this send
  // do nothing.
  ~PendingReply() { send(CommandReply::error("the command gave no answer")); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void send(CommandReply reply) {
    // exchange lets exactly one send win even when replies arrive on several threads; every later
    // one is dropped.
    if (answered_.exchange(true)) return;
    run_on_main(
        [request = std::move(request_), reply = std::move(reply), answered = std::move(answered_callback_)]() mutable {
          finish_request(request.get(), ipc_answer(std::move(reply)), cors_headers());
          answered();
        });
  }

 private:
  RequestPtr request_;
  std::function<void()> answered_callback_;
  std::atomic<bool> answered_{false};
};

Result<Bytes> read_body(WebKitURISchemeRequest* request) {
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  Bytes body;
  if (!stream) return body;
  // Reads the whole body synchronously on the calling thread, 64 KiB at a time.
  std::uint8_t chunk[65536];
  for (;;) {
    GError* raw_error = nullptr;
    gssize got = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, &raw_error);
    GErrorPtr error(raw_error);
    // "?" stands in when the stream gives no error object.
    if (got < 0) return fail(std::string("could not read the request body: ") + (error ? error->message : "?"));
    if (got == 0) return body;
    body.insert(body.end(), chunk, chunk + got);
  }
}

void collect_header(const char* name, const char* value, gpointer data) {
  auto& headers = *static_cast<Headers*>(data);
  std::string key = lower_ascii(name);
  // Names are lower-cased and repeats joined in arrival order: "Accept: a" then "accept: b" give
  // "accept" → "a, b".
  auto [it, inserted] = headers.try_emplace(key, value);
  if (!inserted) it->second += std::string(", ") + value;
}

}  // namespace

void GtkHost::handle_ipc(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  // With no headers the origin is null and the request is refused below.
  const char* origin = headers != nullptr ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  // The handler runs for every frame; only the app's own pages may reach the commands.
  if (origin == nullptr || std::string_view(origin) != APP_ORIGIN)
    return answer_error(request, 403, "IPC refused: the page is not under the app origin");
  HostWindow* window = find_by_view(webkit_uri_scheme_request_get_web_view(request));
  if (window == nullptr) return answer_error(request, 403, "IPC refused: the page has no window");

  std::string_view method = webkit_uri_scheme_request_get_http_method(request);
  // Preflight: 204 allowing POST, echoing the requested headers (Content-Type if none were asked),
  // cacheable for 600 seconds.
  if (method == "OPTIONS") {
    const char* asked = soup_message_headers_get_one(headers, "Access-Control-Request-Headers");
    auto allow = cors_headers();
    allow.emplace_back("Access-Control-Allow-Methods", "POST");
    allow.emplace_back("Access-Control-Allow-Headers", asked != nullptr ? asked : "Content-Type");
    allow.emplace_back("Access-Control-Max-Age", "600");
    return finish_request(request, {204, "", {}}, allow);
  }
  if (method != "POST") return answer_error(request, 405, "IPC requests use POST");

  // A closing window waits while its page's calls come and go.
  ++window->ipc_activity;
  // The window is looked up again by label at answer time, because it may be gone by then.
  auto pending = std::make_shared<PendingReply>(request, [this, label = window->label] {
    if (HostWindow* answered = find(label)) ++answered->ipc_activity;
  });
  CommandRequest call;
  call.command = command_from_ipc_path(webkit_uri_scheme_request_get_path(request));
  call.window_label = window->label;
  call.origin = origin;
  call.handle = app_->handle();
  // Each copy of this callback keeps the slot alive; the slot answers with an error only when the
  // last copy is dropped unused.
  call.reply = [pending](CommandReply reply) { pending->send(std::move(reply)); };
  soup_message_headers_foreach(headers, collect_header, &call.headers);

  Result<Bytes> body = read_body(request);
  // Not dispatched; the error goes back through the slot, so its destructor's send is then a
  // no-op.
  if (!body) return pending->send(CommandReply::error(body.error()));
  const char* type = soup_message_headers_get_one(headers, "Content-Type");
  // A missing Content-Type counts as JSON.
  if (is_json_content_type(type != nullptr ? type : "")) {
    if (body.value().empty()) {
      // An empty JSON body becomes null rather than a parse error.
      call.json.SetNull();
    } else {
      parse_json(call.json, reinterpret_cast<const char*>(body.value().data()), body.value().size());
      if (call.json.HasParseError()) return pending->send(CommandReply::error("the request body is not valid JSON"));
      if (!json_depth_within(call.json, MAX_JSON_DEPTH))
        return pending->send(CommandReply::error("the request body nests arrays and objects deeper than " +
                                                 std::to_string(MAX_JSON_DEPTH) + " levels"));
    }
  } else {
    // Any other content type passes the bytes on unparsed.
    call.raw = true;
    call.bytes = std::move(body).value();
  }
  app_->dispatch(call);
}

}  // namespace host::gtk
