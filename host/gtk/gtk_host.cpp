#include "gtk_host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app_commands.h"
#include "end_signals.h"
#include "host/gtk_backend.h"
#include "host/text.h"
#include "ipc_codec.h"
#include "main_thread.h"
#include "window_commands.h"

namespace host::gtk {

namespace {

void on_ipc_request(WebKitURISchemeRequest* request, gpointer host) {
  static_cast<GtkHost*>(host)->handle_ipc(request);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer host) {
  static_cast<GtkHost*>(host)->handle_asset(request);
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer host) {
  return static_cast<GtkHost*>(host)->automation_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* host = static_cast<GtkHost*>(data);
  const AppShared& app = host->app();
  std::unique_ptr<WebKitApplicationInfo, decltype(&webkit_application_info_unref)> info(webkit_application_info_new(),
                                                                                        &webkit_application_info_unref);
  webkit_application_info_set_name(info.get(), app.context.identity.product_name.c_str());
  webkit_application_info_set_version(info.get(), app.context.package.major, app.context.package.minor,
                                      app.context.package.patch);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), host);
}

GObjectPtr<GdkPixbuf> icon_pixbuf(const Icon& icon) {
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return {};
  std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()),
                                                          &g_bytes_unref);
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                         static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                         static_cast<int>(icon.width) * 4));
}

// Every window shows the application's icon (the window manager's title bar, task switcher, dock),
// in each size there is, so none has to scale the one it shows.
void set_default_icons(const AppContext& context) {
  std::vector<const Icon*> icons{&context.default_window_icon};
  for (const Icon& icon : context.other_window_icons) icons.push_back(&icon);
  // GDK takes the sizes in order until one no longer fits into the window's icon property.
  std::ranges::sort(icons, {}, &Icon::width);
  std::vector<GObjectPtr<GdkPixbuf>> pixbufs;
  for (const Icon* icon : icons)
    if (GObjectPtr<GdkPixbuf> pixbuf = icon_pixbuf(*icon)) pixbufs.push_back(std::move(pixbuf));
  if (pixbufs.empty()) return;
  // GTK keeps its own references and its own copy of the list.
  std::unique_ptr<GList, decltype(&g_list_free)> list(nullptr, &g_list_free);
  for (auto pixbuf = pixbufs.rbegin(); pixbuf != pixbufs.rend(); ++pixbuf)
    list.reset(g_list_prepend(list.release(), pixbuf->get()));
  gtk_window_set_default_icon_list(list.get());
}

bool has_automation_flag(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i)
    if (args[i] == "--automation") return true;
  return false;
}

}  // namespace

GtkHost::~GtkHost() {
  if (ended_.reload != 0) g_source_remove(ended_.reload);
  if (app_ != nullptr) watch_x_destroy(false);
}

Result<void> GtkHost::init(AppShared& app) {
  app_ = &app;
  mark_main_thread();
  std::error_code ec;
  // Resolved now: after an update replaces the file, /proc/self/exe names the old, deleted one.
  executable_ = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) executable_ = "/proc/self/exe";
  automation_ = has_automation_flag(app.args);

  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return fail("failed to open display");
  loop_.reset(g_main_loop_new(nullptr, FALSE));

  std::string data_dir = (app.data_dir / "webview").string();
  std::string cache_dir = (app.data_dir / "webview-cache").string();
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  // With WebKit's memory cache, pages of the shared web process share one load of the same asset,
  // and a page that goes mid-load ends it for all: a note window opened as the board closed never
  // got its script. Without it each page loads its own assets, which come from memory anyway.
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  for (std::string_view scheme : {ASSET_SCHEME, IPC_SCHEME}) {
    std::string name(scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
  }
  webkit_web_context_register_uri_scheme(context_.get(), std::string(ASSET_SCHEME).c_str(), on_asset_request, this,
                                         nullptr);
  webkit_web_context_register_uri_scheme(context_.get(), std::string(IPC_SCHEME).c_str(), on_ipc_request, this,
                                         nullptr);
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  settings_.reset(webkit_settings_new());
  // New windows never open here; those the opener may open go to the desktop, also after an await
  // has used up the click that asked for them.
  webkit_settings_set_javascript_can_open_windows_automatically(settings_.get(), TRUE);
  set_default_icons(app.context);
  add_app_commands(app.framework_commands);
  add_event_commands(app.framework_commands, subscriptions_);
  add_window_commands(app.framework_commands, *this);
  if (app.exit_on_signals) {
    Result<void> taken = exit_on_signals();
    if (!taken) return fail("termination signals: " + taken.error());
  }
  watch_x_destroy(true);
  return {};
}

int GtkHost::run(AppShared& app) {
  for (const WindowConfig& config : app.context.windows) {
    if (!config.create) continue;
    Result<HostWindow*> built = create_window(config.label, config.url, config.options);
    if (!built) {
      std::fprintf(stderr, "failed to create window %s: %s\n", config.label.c_str(), built.error().c_str());
      destroy_all_windows();
      return 1;
    }
    if (board_label_.empty()) board_label_ = config.label;
  }
  app.ready();
  if (!loop_ended_) g_main_loop_run(loop_.get());
  end_on_signals_done();
  destroy_all_windows();  // none normally: the loop ends once every window has gone
  app.run_event(ExitEvent{exit_code_});
  if (restart_) exec_self();
  return exit_code_;
}

void GtkHost::exit(int code) {
  run_on_main([this, code] { request_exit(code, code); });
}

void GtkHost::restart() {
  run_on_main([this] {
    if (ending_) return;
    restart_ = true;
    request_exit(0, 0);
  });
}

void GtkHost::exec_self() {
  // The run loop has ended here, so the plugins finish as they would at exit before the image is replaced.
  HostHandle handle = app_->handle();
  for (auto& plugin : app_->plugins) plugin->on_exit(handle);
  std::vector<std::string> args = app_->restart_args;
  if (args.empty()) args.push_back(executable_.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(executable_.c_str(), argv.data());
  std::fprintf(stderr, "restart failed: %s\n", std::strerror(errno));
  std::fflush(nullptr);
  std::_Exit(1);  // the plugins have finished already; returning would finish them twice
}

Result<void> GtkHost::emit(std::optional<std::string> target_label, std::string event, std::string payload_json) {
  JsonDocument payload;
  parse_json(payload, payload_json.data(), payload_json.size());
  if (payload.HasParseError()) return fail("event payload is not valid JSON");
  // The page's script would not run: the event would be lost without a word.
  if (!is_utf8(event) || !is_utf8(payload_json)) return fail("event name or payload is not valid UTF-8");
  if (target_label && !has_window(*target_label)) return fail("window not found: " + *target_label);
  std::string script = event_dispatch_script(event, payload_json);
  run_on_main([this, target_label = std::move(target_label), script = std::move(script)] {
    if (target_label) {
      if (HostWindow* window = find(*target_label)) deliver(*window, script);
      return;
    }
    std::vector<HostWindow*> all;
    {
      std::lock_guard lock(windows_mutex_);
      for (auto& [label, window] : windows_) all.push_back(window.get());
    }
    for (HostWindow* window : all) deliver(*window, script);
  });
  return {};
}

void GtkHost::deliver(HostWindow& window, const std::string& script) {
  if (!window.page_ready) {
    window.pending_scripts.push_back(script);
    return;
  }
  webkit_web_view_evaluate_javascript(window.view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void GtkHost::page_committed(HostWindow& window) {
  window.page_ready = false;
  subscriptions_.drop_window(window.label);
}

void GtkHost::bridge_ready(HostWindow& window) {
  window.page_ready = true;
  std::vector<std::string> scripts = std::move(window.pending_scripts);
  window.pending_scripts.clear();
  for (const std::string& script : scripts) deliver(window, script);
}

WebKitWebView* GtkHost::automation_view() {
  if (HostWindow* board = find(board_label_)) return board->view;
  return any_view();
}

}  // namespace host::gtk

namespace host {

std::unique_ptr<Backend> make_gtk_backend() { return std::make_unique<gtk::GtkHost>(); }

}  // namespace host
