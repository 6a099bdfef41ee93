/*
 * Holds keys typed toward a window whose page is not ready yet, and later hands them to that
 * window's web view. begin() opens a hold for a label and a display timestamp, and starts a 250 ms
 * poll. take() runs as the key handler of every watched window. It either queues a copy of the key
 * while the page is not ready, or sends a copy to the target view once it is. page_takes_keys()
 * replays the queue in order. focus_changed() and look() drop holds that are done or given up, and
 * the poll stops once no hold is left.
 */
#include "key_hold.h"

#include <chrono>

#include "bridge_script.h"
#include "child_cpu.h"
#include "gtk_host.h"
#include "main_thread.h"

namespace host::gtk {

namespace {

using namespace std::chrono_literals;

constexpr guint kLookMs = 250;
// As long as a closing page is given when it shows no sign of life (window_closing.cpp). The web
// process is every page's, so its CPU time counts for this page only up to a point: another page's
// endless work does not keep the keys.
constexpr CloseWatch::Limits kLimits{10s, 30s};
constexpr std::string_view kWebProcessName = "WebKitWebProcess";

CloseWatch::Clock::time_point now() { return CloseWatch::Clock::now(); }

// The display server's clock wraps around after 49 days; 0 stands for any time.
bool not_before(std::uint32_t time, std::uint32_t since) {
  // The difference is taken unsigned, then read as signed. With since = 0xFFFFFFF0 and time =
  // 0x10, the difference is 0x20, which is 32 ≥ 0, so a key pressed just after the clock wraps
  // still counts.
  return since == 0 || static_cast<std::int32_t>(time - since) >= 0;
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  // TRUE stops GTK from delivering the key further, so a taken key never reaches the window it was
  // typed into.
  return w->host->key_holds().take(*w, event) ? TRUE : FALSE;
}

void on_takes_keys(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->host->key_holds().page_takes_keys(*w);
}

void on_focus(GObject*, GParamSpec*, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->host->key_holds().focus_changed(*w);
}

gboolean on_look(gpointer holds) {
  static_cast<KeyHolds*>(holds)->look();
  // The timeout stays alive; only tick(false) removes it.
  return G_SOURCE_CONTINUE;
}

// Our own copies carry send_event, so that a key the page leaves unhandled and the view hands back
// is not taken again.
void give(HostWindow& window, GdkEvent* event) {
  GtkWidget* view = GTK_WIDGET(window.view);
  GdkWindow* into = gtk_widget_get_window(view);
  // A view with no realized GdkWindow cannot receive the key, so it is not delivered.
  if (into == nullptr || !gtk_widget_get_realized(view)) return;
  // The copy holds a reference to its original window; that reference is swapped for one to the
  // view's window.
  g_object_unref(event->key.window);
  event->key.window = GDK_WINDOW(g_object_ref(into));
  event->key.send_event = TRUE;
  gtk_widget_event(view, event);
}

}  // namespace

// Removing the timeout keeps on_look from running on a destroyed KeyHolds.
KeyHolds::~KeyHolds() { tick(false); }

// Each handler gets the window back as its user data, so the HostWindow must outlive these
// connections.
void KeyHolds::watch(HostWindow& window) {
  g_signal_connect(window.window, "key-press-event", G_CALLBACK(on_key), &window);
  g_signal_connect(window.window, "key-release-event", G_CALLBACK(on_key), &window);
  g_signal_connect(window.window, "notify::has-toplevel-focus", G_CALLBACK(on_focus), &window);
  webkit_user_content_manager_register_script_message_handler(window.content.get(), BRIDGE_TAKES_KEYS_MESSAGE);
  std::string signal = std::string("script-message-received::") + BRIDGE_TAKES_KEYS_MESSAGE;
  g_signal_connect(window.content.get(), signal.c_str(), G_CALLBACK(on_takes_keys), &window);
}

void KeyHolds::begin(const std::string& label, std::uint32_t since) {
  HostWindow* window = host_.find(label);
  if (window == nullptr) return;
  // Every earlier hold stops collecting. Holds whose page is ready are then done and erased, as
  // are holds whose window is gone. Holds still waiting for their page stay until it answers or
  // look() gives up.
  for (auto it = holds_.begin(); it != holds_.end();) {
    it->collecting = false;
    HostWindow* held = host_.find(it->label);
    it = held == nullptr || done(*it, *held) ? holds_.erase(it) : std::next(it);
  }
  // ipc_seen starts from the window's current activity, so only later calls count as progress.
  holds_.push_back(Hold{label, since, {}, false, true, CloseWatch(now()), window->ipc_activity});
  tick(true);
}

bool KeyHolds::take(HostWindow& at, const GdkEventKey* event) {
  // Our own replayed copies carry send_event and pass through untouched.
  if (event->send_event || holds_.empty()) return false;
  Hold& hold = holds_.back();
  // Keys older than `since` go where they were typed.
  if (!hold.collecting || !not_before(event->time, hold.since)) return false;
  HostWindow* target = host_.find(hold.label);
  if (target == nullptr) return false;
  // Not ready: a copy is queued and the original is swallowed.
  if (!hold.ready) {
    hold.keys.emplace_back(gdk_event_copy(reinterpret_cast<const GdkEvent*>(event)));
    return true;
  }
  // Ready: keys that reach the target itself pass normally; keys that reach another window of ours
  // are copied to the target.
  if (&at == target) return false;
  GdkEventPtr copy(gdk_event_copy(reinterpret_cast<const GdkEvent*>(event)));
  give(*target, copy.get());
  return true;
}

void KeyHolds::page_takes_keys(HostWindow& window) {
  auto it = find(window.label);
  if (it == holds_.end() || it->ready) return;
  it->ready = true;
  release(*it, window);
  // A ready hold that is still collecting and lacks focus stays, so it can redirect stray keys.
  if (done(*it, window)) holds_.erase(it);
  if (holds_.empty()) tick(false);
}

void KeyHolds::focus_changed(HostWindow& window) {
  auto it = find(window.label);
  if (it == holds_.end() || !done(*it, window)) return;
  holds_.erase(it);
  if (holds_.empty()) tick(false);
}

void KeyHolds::look() {
  CloseWatch::Clock::time_point at = now();
  // One CPU reading is shared by every hold in this pass; it may be empty.
  std::optional<std::chrono::nanoseconds> cpu = children_main_thread_cpu(kWebProcessName);
  for (auto it = holds_.begin(); it != holds_.end();) {
    HostWindow* window = host_.find(it->label);
    if (window == nullptr) {
      it = holds_.erase(it);
      continue;
    }
    // Any change in the window's ipc counter counts as progress of its page.
    if (window->ipc_activity != it->ipc_seen) {
      it->ipc_seen = window->ipc_activity;
      it->watch.progressed(at);
    }
    // While the page has not said it takes keys, its web process's work counts as its progress.
    it->watch.looked(at, !it->ready, cpu);
    if (!it->watch.given_up(at, kLimits)) {
      ++it;
      continue;
    }
    release(*it, *window);
    it = holds_.erase(it);
  }
  if (holds_.empty()) tick(false);
}

std::list<KeyHolds::Hold>::iterator KeyHolds::find(const std::string& label) {
  for (auto it = holds_.begin(); it != holds_.end(); ++it)
    if (it->label == label) return it;
  return holds_.end();
}

void KeyHolds::release(Hold& hold, HostWindow& window) {
  // The queue is moved out before delivery, so the hold is empty while the view handles the keys;
  // each event is freed at the end of the loop.
  std::vector<GdkEventPtr> keys = std::move(hold.keys);
  hold.keys.clear();
  for (GdkEventPtr& key : keys) give(window, key.get());
}

bool KeyHolds::done(const Hold& hold, HostWindow& window) const {
  if (!hold.ready) return false;
  return !hold.collecting || gtk_window_has_toplevel_focus(GTK_WINDOW(window.window));
}

void KeyHolds::tick(bool on) {
  // Calling it twice with the same value changes nothing.
  if (on && ticker_ == 0) ticker_ = g_timeout_add(kLookMs, on_look, this);
  if (!on && ticker_ != 0) {
    g_source_remove(ticker_);
    ticker_ = 0;
  }
}

void GtkHost::hold_keys_for(std::string_view label, std::uint32_t since) {
  // The label is copied into a std::string because the task may run after the caller's string_view
  // is gone.
  run_on_main([this, label = std::string(label), since] { key_holds_.begin(label, since); });
}

}  // namespace host::gtk
