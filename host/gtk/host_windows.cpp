/*
 * Builds each window with its web view, routes its GTK and WebKit signals to the host, and lets
 * any thread look windows up and act on them. create_window runs on the main thread. It sets up
 * the page's scripts and a view that shares the first view's web process, then the toplevel's size
 * limits and handlers. Only after the window is recorded under its label does it load the page and
 * show it. Lookups take the map's mutex. window_op from another thread checks the label and posts
 * the operation, whose own outcome it cannot report.
 */
#include <cmath>

#include "bridge_script.h"
#include "edit_keys.h"
#include "gtk_host.h"
#include "ipc_codec.h"
#include "main_thread.h"
#include "page_menu.h"
#include "resize_edges.h"
#include "window_geometry.h"
#include "window_open_script.h"

namespace host::gtk {

namespace {

// The window stays until its page has closed in order.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer window) {
  // Every handler gets the HostWindow passed as user data when it was connected. That record stays
  // in the map until its destroy signal.
  auto* w = static_cast<HostWindow*>(window);
  w->host->close_requested(*w);
  // TRUE stops GTK's default handling, which would destroy the window, and close_requested starts
  // the ordered close instead.
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->host->window_destroyed(*w);
}

void on_view_close(WebKitWebView*, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->host->page_closed(*w);
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->host->window_configured(*w);
  // FALSE lets GTK's own configure handling run after this one.
  return FALSE;
}

// A window manager may change keep-above itself (its window menu); it reports that here.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer window) {
  // Only a change of the ABOVE bit touches keep_above, so other state changes such as maximizing
  // leave it as it was.
  if ((event->changed_mask & GDK_WINDOW_STATE_ABOVE) != 0)
    static_cast<HostWindow*>(window)->keep_above = (event->new_window_state & GDK_WINDOW_STATE_ABOVE) != 0;
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  // Committed means a new document replaced the old one, so its bridge and the listeners its page
  // registered are gone.
  if (event == WEBKIT_LOAD_COMMITTED) w->host->page_committed(*w);
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->host->web_process_ended(*w, reason);
}

void on_bridge_ready(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer window) {
  auto* w = static_cast<HostWindow*>(window);
  w->host->bridge_ready(*w);
}

// Navigation stays inside the app. A link or form aimed at a new window opens none and reaches no
// browser: the request does not tell which frame asked (window.open goes over the ipc scheme instead).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Decisions other than navigation, such as responses, are left to WebKit's default.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A request with no URI is refused just like one that navigation_allowed rejects.
  if (uri != nullptr && navigation_allowed(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A window.open that bypassed the page's own (a frame the script did not reach): no view, no browser.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

using UserScriptPtr = std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)>;

// Scripts go in at document start, so they exist before any of the page's own scripts run. The
// null allow and block lists apply them to every address.
void add_script(WebKitUserContentManager* content, std::string_view source, WebKitUserContentInjectedFrames frames) {
  std::string text(source);
  UserScriptPtr script(
      webkit_user_script_new(text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
      &webkit_user_script_unref);
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace

Result<void> GtkHost::build_window(const std::string& label, const std::string& url, const WindowOptions& options) {
  // The lambda captures by reference, which holds because the caller waits until it has run. Only
  // success or the error text comes back, not the window pointer, which belongs to the main
  // thread.
  return call_on_main([&]() -> Result<void> {
    Result<HostWindow*> built = create_window(label, url, options);
    if (!built) return fail(built.error());
    return {};
  });
}

Result<HostWindow*> GtkHost::create_window(const std::string& label, std::string_view url,
                                           const WindowOptions& options) {
  // Both this check and the insert further down run on the main thread, so two creates of one
  // label cannot interleave.
  if (has_window(label)) return fail("a window labelled " + label + " already exists");
  // Every window there was when the end began is closing; nothing would close one made after (a quick
  // capture, a page that reopens its notes), and the program would stay for good.
  if (ending_) return fail("the program is ending");
  auto record = std::make_unique<HostWindow>();
  HostWindow* w = record.get();
  w->host = this;
  w->label = label;
  // The resolved address is kept so that a reload after the web process ends loads the same page.
  w->page_url = app_url(url);

  w->content.reset(webkit_user_content_manager_new());
  add_script(w->content.get(), bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
  // The bridge goes into the top frame only, while the window.open script goes into every frame,
  // so nested frames also route window.open through ipc.
  add_script(w->content.get(), window_open_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  webkit_user_content_manager_register_script_message_handler(w->content.get(), BRIDGE_READY_MESSAGE);
  // The signal detail ties the handler to this message name alone.
  std::string ready_signal = std::string("script-message-received::") + BRIDGE_READY_MESSAGE;
  g_signal_connect(w->content.get(), ready_signal.c_str(), G_CALLBACK(on_bridge_ready), w);

  // Views after the first share its web process.
  WebKitWebView* related = any_view();
  // The first view takes the web context directly, and each later one reaches the same context and
  // process through related-view.
  GtkWidget* view = related != nullptr
                        ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                                  w->content.get(), "settings", settings_.get(),
                                                  "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr))
                        : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                  "user-content-manager", w->content.get(), "settings", settings_.get(),
                                                  "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  w->view = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), w);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), w);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), w);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), w);
  g_signal_connect(view, "create", G_CALLBACK(on_create), w);
  add_edit_keys(w->view);
  add_page_menu(w->view);
  // Without the window manager's frame the window has no border to resize it by.
  if (!options.decorations) add_resize_edges(view);

  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(w->window);
  gtk_window_set_title(window, options.title.c_str());
  LogicalSize initial = fitted_content(w->window, options.width, options.height);
  gtk_window_set_default_size(window, initial.width, initial.height);
  // Limits that no screen holds would size the window past what its web view can draw.
  GdkGeometry geometry{};
  int hints = 0;
  // A minimum on one axis passes 1 for the other axis to fitted_content, and then leaves that axis
  // at -1 rather than the fitted value.
  if (options.min_width || options.min_height) {
    LogicalSize least = fitted_content(w->window, options.min_width.value_or(1), options.min_height.value_or(1));
    geometry.min_width = options.min_width ? least.width : -1;
    geometry.min_height = options.min_height ? least.height : -1;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (options.max_width || options.max_height) {
    // A maximum on one axis fits G_MAXSHORT on the other. A max_width of 800 alone therefore
    // leaves the height nearly open.
    LogicalSize most =
        fitted_content(w->window, options.max_width.value_or(G_MAXSHORT), options.max_height.value_or(G_MAXSHORT));
    geometry.max_width = most.width;
    geometry.max_height = most.height;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  gtk_window_set_resizable(window, options.resizable);
  gtk_window_set_decorated(window, options.decorations);
  gtk_window_set_keep_above(window, options.always_on_top);
  w->keep_above = options.always_on_top;
  gtk_window_set_focus_on_map(window, options.focus);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete_event), w);
  g_signal_connect(w->window, "destroy", G_CALLBACK(on_destroy), w);
  // Before GTK's own handler, which ends the emission; GDK has stored the new size by then.
  g_signal_connect(w->window, "configure-event", G_CALLBACK(on_configure), w);
  g_signal_connect(w->window, "window-state-event", G_CALLBACK(on_window_state), w);
  key_holds_.watch(*w);
  w->input = std::make_unique<InputOrder>(w->window, w->view);

  {
    std::lock_guard lock(windows_mutex_);
    // The map now owns the record, and `w` still points at the same heap object.
    windows_.emplace(label, std::move(record));
  }
  // The load starts only once the window is in the map, so has_window and find see it while its
  // page loads.
  webkit_web_view_load_uri(w->view, w->page_url.c_str());
  gtk_widget_show(view);
  if (options.visible) {
    gtk_widget_show(w->window);
    // Focus is given only to a window that is shown.
    if (options.focus) gtk_window_present(window);
  }
  return w;
}

bool GtkHost::has_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  return windows_.find(label) != windows_.end();
}

std::vector<std::string> GtkHost::window_labels() {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::string> labels;
  for (auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

HostWindow* GtkHost::find(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

HostWindow* GtkHost::find_by_view(WebKitWebView* view) {
  std::lock_guard lock(windows_mutex_);
  for (auto& [label, window] : windows_)
    if (window->view == view) return window.get();
  return nullptr;
}

WebKitWebView* GtkHost::any_view() {
  std::lock_guard lock(windows_mutex_);
  // The window whose label sorts first is used, not the oldest; any view shares the same web
  // process.
  return windows_.empty() ? nullptr : windows_.begin()->second->view;
}

Result<void> GtkHost::window_op(std::string_view label, const WindowOp& op) {
  // On the main thread the operation runs at once and its error comes back. From elsewhere only
  // the label is checked now, and a window gone before the posted operation runs makes it do
  // nothing.
  if (on_main_thread()) return apply_op(label, op);
  if (!has_window(label)) return fail("window not found: " + std::string(label));
  post_to_main([this, label = std::string(label), op] { (void)apply_op(label, op); });
  return {};
}

Result<void> GtkHost::apply_op(std::string_view label, const WindowOp& op) {
  HostWindow* w = find(label);
  if (w == nullptr) return fail("window not found: " + std::string(label));
  GtkWindow* window = GTK_WINDOW(w->window);
  // Operations carry physical pixels; GTK works in logical ones.
  double scale = scale_of(w->window);
  switch (op.kind) {
    case WindowOp::Kind::Unminimize:
      gtk_window_deiconify(window);
      break;
    case WindowOp::Kind::Show:
      gtk_widget_show(w->window);
      break;
    case WindowOp::Kind::SetFocus:
      gtk_window_present(window);
      break;
    case WindowOp::Kind::SetSize:
      resize_inner(window, static_cast<double>(op.a) / scale, static_cast<double>(op.b) / scale);
      break;
    case WindowOp::Kind::SetPosition:
      gtk_window_move(window, static_cast<int>(std::floor(static_cast<double>(op.a) / scale)),
                      static_cast<int>(std::floor(static_cast<double>(op.b) / scale)));
      break;
    case WindowOp::Kind::Destroy:
      // This destroys the window at once without the ordered close; its destroy signal still calls
      // window_destroyed.
      gtk_widget_destroy(w->window);
      break;
  }
  return {};
}

}  // namespace host::gtk
