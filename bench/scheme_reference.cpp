// The reference for a command answer's path: a plain GTK window whose web view fetches the same
// bytes from a custom URI scheme, as the program's asset path serves its files (one memory stream
// over the whole body), and reads them as the page's bridge does (text, then JSON.parse).
// Usage: scheme_reference <file> <runs>. Prints one line per run: "fetch_ms parse_ms bytes".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Shared by main and on_request through the scheme's user data: `data` holds the file's bytes,
// served unchanged to every /data request and released only after the main loop ends, and `runs`
// is written into the page in place of its RUNS placeholder.
struct Bench {
  GBytes* data = nullptr;
  int runs = 1;
};

// The script fetches /data `runs` times, timing fetch plus text() apart from JSON.parse, and keeps
// one line per run: both times in milliseconds to one decimal, the text length, and the array's
// length (-1 when the value is not an array). It then POSTs all lines, newline-joined, to /done.
constexpr char kPage[] = R"HTML(<!doctype html><meta charset="utf-8"><title>reference</title><script>
(async () => {
  const runs = RUNS;
  const lines = [];
  for (let i = 0; i < runs; i++) {
    const started = performance.now();
    const response = await fetch("/data");
    const text = await response.text();
    const fetched = performance.now();
    const value = JSON.parse(text);
    const parsed = performance.now();
    lines.push(`${(fetched - started).toFixed(1)} ${(parsed - fetched).toFixed(1)} ${text.length} ${Array.isArray(value) ? value.length : -1}`);
  }
  await fetch("/done", { method: "POST", body: lines.join("\n") });
})();
</script>)HTML";

// The whole body goes out as one memory stream whose size is given as the content length; the
// response and stream references taken here are dropped once the request has been finished with
// them.
void answer(WebKitURISchemeRequest* request, GBytes* bytes, const char* type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Reads the POST body in 64 KiB chunks until a read returns 0 or less, so a read error ends with
// what was read so far; with no body stream the result is empty.
std::string request_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char chunk[65536];
  gssize got;
  while ((got = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr)) > 0) body.append(chunk, got);
  g_object_unref(stream);
  return body;
}

// Routes by path alone: /data, /done, and the page for anything else, which is how the initial
// load of path "/" gets the page.
void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* bench = static_cast<Bench*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path == "/data") return answer(request, bench->data, "application/json");
  if (path == "/done") {
    // The results are printed and flushed before quitting, so a process reading the pipe sees them
    // even though the process exits right after.
    std::printf("%s\n", request_body(request).c_str());
    std::fflush(stdout);
    // A zero-length reply lets the page's POST complete.
    GBytes* empty = g_bytes_new_static("", 0);
    answer(request, empty, "text/plain");
    g_bytes_unref(empty);
    gtk_main_quit();
    return;
  }
  std::string page = kPage;
  // Replaces the first "RUNS", which occurs once in kPage; runs 20 gives "const runs = 20;".
  page.replace(page.find("RUNS"), 4, std::to_string(bench->runs));
  GBytes* bytes = g_bytes_new(page.data(), page.size());
  answer(request, bytes, "text/html");
  g_bytes_unref(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 for wrong usage, 1 when the file cannot be read.
  if (argc != 3) {
    std::fprintf(stderr, "usage: scheme_reference <file> <runs>\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  gchar* contents = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(argv[1], &contents, &size, &error)) {
    std::fprintf(stderr, "scheme_reference: %s\n", error->message);
    return 1;
  }
  // g_bytes_new_take owns `contents` from here on. atoi yields 0 for a non-number, so the loop
  // runs zero times and one empty line is printed.
  Bench bench{g_bytes_new_take(contents, size), std::atoi(argv[2])};

  // A context of its own carries the scheme, registered before any view uses it. It is marked
  // secure and CORS-enabled as well.
  WebKitWebContext* context = webkit_web_context_new();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");
  // `bench` lives on main's stack past gtk_main, so the pointer stays valid for every request.
  webkit_web_context_register_uri_scheme(context, "bench", on_request, &bench, nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
  gtk_main();
  g_bytes_unref(bench.data);
  return 0;
}
