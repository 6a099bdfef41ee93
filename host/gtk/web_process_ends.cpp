#include <cstdio>
#include <string>

#include "gtk_host.h"

namespace host::gtk {

namespace {

// A process that ends this often within the span is ending of itself: its pages stay empty.
constexpr std::size_t kMaxEndsInSpan = 3;
constexpr gint64 kSpanUs = 60 * G_USEC_PER_SEC;

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "ended by the host";
  }
  return "ended";
}

gboolean on_reload(gpointer host) {
  static_cast<GtkHost*>(host)->reload_ended_pages();
  return G_SOURCE_REMOVE;
}

}  // namespace

void GtkHost::web_process_ended(HostWindow& window, WebKitWebProcessTerminationReason reason) {
  // Nothing of the page is left to hear events; the loaded page asks for them again.
  window.page_ready = false;
  subscriptions_.drop_window(window.label);
  ended_.labels.push_back(window.label);
  ended_.reason = reason;
  // Every page of the process hears of its end in turn: they are loaded again together, once.
  if (ended_.reload == 0) ended_.reload = g_idle_add(on_reload, this);
}

void GtkHost::reload_ended_pages() {
  ended_.reload = 0;
  std::vector<std::string> labels = std::move(ended_.labels);
  ended_.labels.clear();
  gint64 now = g_get_monotonic_time();
  ended_.ends.push_back(now);
  while (now - ended_.ends.front() > kSpanUs) ended_.ends.pop_front();

  std::vector<HostWindow*> pages;
  std::string names;
  for (const std::string& label : labels) {
    HostWindow* window = find(label);
    if (window == nullptr) continue;
    // A closing window waited for its page, which is gone with whatever it had not saved.
    if (window->close.phase != CloseState::Phase::Open) {
      gtk_widget_destroy(window->window);
      continue;
    }
    pages.push_back(window);
    names += (names.empty() ? "" : ", ") + label;
  }
  if (pages.empty()) return;
  const char* reason = reason_text(ended_.reason);
  if (ended_.ends.size() > kMaxEndsInSpan) {
    std::fprintf(stderr, "web process ended (%s), %zu times within a minute; the pages of %s stay empty\n", reason,
                 ended_.ends.size(), names.c_str());
    return;
  }
  std::fprintf(stderr, "web process ended (%s); loading the pages of %s again\n", reason, names.c_str());
  for (HostWindow* window : pages) webkit_web_view_load_uri(window->view, window->page_url.c_str());
}

}  // namespace host::gtk
