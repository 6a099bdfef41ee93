#include <gtk/gtk.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "global_shortcut/shortcut_keys.h"
#include "global_shortcut/x11_key_grab.h"
#include "host/app.h"
#include "host/plugins.h"
#include "main_thread.h"

namespace host {

namespace {

class X11ShortcutPlugin : public ShortcutPlugin {
 public:
  explicit X11ShortcutPlugin(ShortcutHandler handler) : handler_(std::move(handler)) {}
  ~X11ShortcutPlugin() override { release(); }

  void on_ready(const HostHandle&) override { running_ = true; }
  void on_exit(const HostHandle&) override {
    running_ = false;
    release();
  }

  Result<void> register_shortcut(const HostHandle& handle, const Shortcut& shortcut) override {
    // Without a running loop a posted registration would never be carried out.
    if (!running_) return fail("the global-shortcut service is not running");
    return gtk::call_on_main([&] { return grab(handle, shortcut); });
  }

 private:
  struct Grab {
    Shortcut shortcut;
    unsigned keycode;
    unsigned mask;
  };

  // Main thread.
  Result<void> grab(const HostHandle& handle, const Shortcut& shortcut) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !x11::is_x11(display)) return fail("no X11 display is open");
    Result<shortcut_keys::XKeys> keys = shortcut_keys::x_keys(shortcut);
    if (!keys) return fail(keys.error());
    unsigned keycode = x11::keycode_for(display, keys.value().keysym);
    if (keycode == 0) return fail("the key is not on this keyboard");
    unsigned mask = keys.value().mask;
    // SUPER and CONTROL both become Control, so two shortcuts can meet in one X grab.
    for (const Grab& held : grabs_)
      if (held.keycode == keycode && held.mask == mask) return fail("the key combination is already registered");

    if (root_ == nullptr) listen(handle, display);
    if (std::optional<std::string> refused = x11::grab_key(display, keycode, mask, locks_)) return fail(*refused);
    grabs_.push_back({shortcut, keycode, mask});
    return {};
  }

  void listen(const HostHandle& handle, GdkDisplay* display) {
    app_ = &handle.shared();
    locks_ = x11::lock_masks(display);
    x11::detect_auto_repeat(display);
    root_ = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    gdk_window_add_filter(root_, &X11ShortcutPlugin::filter, this);
  }

  // Main thread; a second call does nothing.
  void release() {
    if (root_ == nullptr) return;
    GdkDisplay* display = gdk_window_get_display(root_);
    for (const Grab& held : grabs_) x11::ungrab_key(display, held.keycode, held.mask, locks_);
    grabs_.clear();
    held_.clear();
    gdk_window_remove_filter(root_, &X11ShortcutPlugin::filter, this);
    root_ = nullptr;
  }

  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer self) {
    std::optional<x11::KeyEvent> key = x11::key_event(native);
    if (!key) return GDK_FILTER_CONTINUE;
    auto* plugin = static_cast<X11ShortcutPlugin*>(self);
    return key->pressed ? plugin->pressed(*key, native) : plugin->released(*key, native);
  }

  GdkFilterReturn pressed(const x11::KeyEvent& key, GdkXEvent* native) {
    unsigned mask = key.state & ~locks_.all;
    for (const Grab& held : grabs_) {
      if (held.keycode != key.keycode || held.mask != mask) continue;
      // A key already down repeats: one press per physical press.
      if (held_.emplace(key.keycode, held.shortcut).second) deliver(held.shortcut, ShortcutState::Pressed, key.time);
      return GDK_FILTER_REMOVE;
    }
    return pass_on(native);
  }

  // Matched by the key alone: the modifiers may have been let go before it.
  GdkFilterReturn released(const x11::KeyEvent& key, GdkXEvent* native) {
    auto it = held_.find(key.keycode);
    if (it == held_.end()) return pass_on(native);
    Shortcut shortcut = it->second;
    held_.erase(it);
    deliver(shortcut, ShortcutState::Released, key.time);
    return GDK_FILTER_REMOVE;
  }

  // While a shortcut's key is held, its grab gives every other key to the root window, where GDK drops
  // it: a quick typist's next key goes to our window that has the focus instead, as it would have
  // without the grab.
  GdkFilterReturn pass_on(GdkXEvent* native) {
    if (held_.empty()) return GDK_FILTER_CONTINUE;
    std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> event(
        x11::key_for_focus(gdk_window_get_display(root_), native), &gdk_event_free);
    if (!event) return GDK_FILTER_CONTINUE;
    gtk_main_do_event(event.get());
    return GDK_FILTER_REMOVE;
  }

  void deliver(const Shortcut& shortcut, ShortcutState state, std::uint32_t time) {
    if (handler_) handler_(app_->handle(), shortcut, ShortcutEvent{state, time});
  }

  ShortcutHandler handler_;
  std::atomic<bool> running_{false};
  // Main thread only below.
  AppShared* app_ = nullptr;   // owns this plugin, so outlives it
  GdkWindow* root_ = nullptr;  // owned by GDK; set while the filter is installed
  x11::LockMasks locks_;
  std::vector<Grab> grabs_;
  std::map<unsigned, Shortcut> held_;  // keys pressed and not yet released
};

}  // namespace

std::unique_ptr<Plugin> global_shortcut_plugin(ShortcutHandler handler) {
  return std::make_unique<X11ShortcutPlugin>(std::move(handler));
}

}  // namespace host
