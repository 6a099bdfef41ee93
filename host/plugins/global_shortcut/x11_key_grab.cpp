/*
 * Wraps the Xlib calls behind global shortcuts: finding the lock modifiers, grabbing and
 * ungrabbing keys on the root window, reading raw key events, and rebuilding a key event as a GDK
 * event for the focused window. A key is grabbed once per lock variant, because X matches the
 * modifier state exactly. Without this, Caps Lock or Num Lock being on would defeat the grab.
 * Error traps around grab and ungrab turn server errors into return values.
 */
#include "global_shortcut/x11_key_grab.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <memory>

#include "global_shortcut/x11_masks.h"

namespace host::x11 {

// Callers build masks from the x11_masks.h constants, so those must carry the same bits as Xlib's.
static_assert(SHIFT_MASK == ShiftMask && LOCK_MASK == LockMask && CONTROL_MASK == ControlMask && MOD1_MASK == Mod1Mask);

namespace {

struct ModifierMapDeleter {
  void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};

// The modifier bit that Num Lock sets on this server, or 0 when no key carries it.
unsigned num_lock_mask(Display* display) {
  KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  if (num_lock == 0) return 0;
  std::unique_ptr<XModifierKeymap, ModifierMapDeleter> map(XGetModifierMapping(display));
  if (!map) return 0;
  // Each of the 8 modifiers has max_keypermod slots in the map. The first modifier holding the Num
  // Lock keycode gives the bit: modifier 4 gives 1u << 4.
  for (int modifier = 0; modifier < 8; ++modifier)
    for (int i = 0; i < map->max_keypermod; ++i)
      if (map->modifiermap[modifier * map->max_keypermod + i] == num_lock) return 1u << modifier;
  return 0;
}

Display* xdisplay(GdkDisplay* display) { return GDK_DISPLAY_XDISPLAY(display); }

}  // namespace

bool is_x11(GdkDisplay* display) { return GDK_IS_X11_DISPLAY(display); }

LockMasks lock_masks(GdkDisplay* display) {
  unsigned num_lock = num_lock_mask(xdisplay(display));
  // Without Num Lock the variants are 0 and Lock. With it they are 0, Lock, NumLock and
  // Lock|NumLock. The all field is the union that callers strip from incoming states.
  LockMasks locks{LockMask | num_lock, {0, LockMask}};
  if (num_lock != 0) locks.variants.insert(locks.variants.end(), {num_lock, LockMask | num_lock});
  return locks;
}

unsigned keycode_for(GdkDisplay* display, unsigned long keysym) { return XKeysymToKeycode(xdisplay(display), keysym); }

std::optional<std::string> grab_key(GdkDisplay* display, unsigned keycode, unsigned mask, const LockMasks& locks) {
  Display* x = xdisplay(display);
  // Without the trap a refused grab (BadAccess) would end the process in GDK's error handler.
  gdk_x11_display_error_trap_push(display);
  for (unsigned lock : locks.variants)
    XGrabKey(x, static_cast<int>(keycode), mask | lock, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync);
  int error = gdk_x11_display_error_trap_pop(display);
  if (error == 0) return std::nullopt;
  // Some variants may have been granted before the refusal.
  ungrab_key(display, keycode, mask, locks);
  if (error == BadAccess) return "the key combination is already taken by another application";
  return "the X server refused the key grab (error " + std::to_string(error) + ")";
}

void ungrab_key(GdkDisplay* display, unsigned keycode, unsigned mask, const LockMasks& locks) {
  Display* x = xdisplay(display);
  gdk_x11_display_error_trap_push(display);
  for (unsigned lock : locks.variants) XUngrabKey(x, static_cast<int>(keycode), mask | lock, DefaultRootWindow(x));
  gdk_x11_display_error_trap_pop_ignored(display);
  // Flushing sends the ungrabs now instead of leaving them queued.
  XFlush(x);
}

void detect_auto_repeat(GdkDisplay* display) {
  Bool supported = False;
  // With detectable auto-repeat, a held key sends repeated presses without releases in between.
  // The caller's held-key tracking relies on this to report one press per physical press.
  XkbSetDetectableAutoRepeat(xdisplay(display), True, &supported);
}

std::optional<KeyEvent> key_event(const GdkXEvent* native) {
  const auto* event = reinterpret_cast<const XEvent*>(native);
  // Any other event type gives none, and the caller lets it continue.
  if (event->type != KeyPress && event->type != KeyRelease) return std::nullopt;
  return KeyEvent{event->type == KeyPress, event->xkey.keycode, event->xkey.state,
                  static_cast<std::uint32_t>(event->xkey.time)};
}

GdkEvent* key_for_focus(GdkDisplay* display, const GdkXEvent* native) {
  const XKeyEvent& key = reinterpret_cast<const XEvent*>(native)->xkey;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(xdisplay(display), &focus, &revert);
  // Only a focus window that GDK knows for this display gets the event; otherwise none is
  // returned.
  GdkWindow* window = focus == None ? nullptr : gdk_x11_window_lookup_for_display(display, focus);
  if (window == nullptr) return nullptr;
  GdkEvent* event = gdk_event_new(key.type == KeyPress ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  // The event keeps its own reference to the window, which gdk_event_free drops.
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.time = static_cast<guint32>(key.time);
  // The group lives in bits of its own.
  auto state = static_cast<GdkModifierType>(key.state & ~(3u << 13));
  event->key.state = state;
  event->key.hardware_keycode = static_cast<guint16>(key.keycode);
  event->key.group = static_cast<guint8>(XkbGroupForCoreState(key.state));
  GdkKeymap* keymap = gdk_keymap_get_for_display(display);
  guint keyval = GDK_KEY_VoidSymbol;
  // The keyval is derived from keycode, state and group as GDK would. It stays VoidSymbol when
  // nothing maps.
  gdk_keymap_translate_keyboard_state(keymap, key.keycode, state, event->key.group, &keyval, nullptr, nullptr, nullptr);
  event->key.keyval = keyval;
  event->key.is_modifier = gdk_x11_keymap_key_is_modifier(keymap, key.keycode) ? 1 : 0;
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  gdk_event_set_device(event, keyboard);
  gdk_event_set_source_device(event, keyboard);
  return event;
}

}  // namespace host::x11
