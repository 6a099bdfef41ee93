#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Key grabs on the X root window. Kept apart from the host headers: Xlib's macros (Bool, Window)
// collide with names there. Main thread only.
namespace host::x11 {

bool is_x11(GdkDisplay* display);

// The lock modifiers (Caps Lock, Num Lock) that must not change whether a grab fires.
struct LockMasks {
  unsigned all = 0;
  std::vector<unsigned> variants;  // every combination of them, none first
};
LockMasks lock_masks(GdkDisplay* display);

// The key's keycode on this keyboard, 0 when no key produces the keysym.
unsigned keycode_for(GdkDisplay* display, unsigned long keysym);

// Grabs keycode + mask with every lock variant; on any refusal none stays grabbed and the error
// text is returned.
std::optional<std::string> grab_key(GdkDisplay* display, unsigned keycode, unsigned mask, const LockMasks& locks);
void ungrab_key(GdkDisplay* display, unsigned keycode, unsigned mask, const LockMasks& locks);

// Makes a held key repeat as presses without releases in between.
void detect_auto_repeat(GdkDisplay* display);

struct KeyEvent {
  bool pressed;
  unsigned keycode;
  unsigned state;
  std::uint32_t time;
};
std::optional<KeyEvent> key_event(const GdkXEvent* event);

// A key that the X server gave the root window only because a grab of ours was active (a shortcut's
// key still held down), as the GDK event of our window that has the keyboard focus; null when the
// focus is not ours. The caller frees it.
GdkEvent* key_for_focus(GdkDisplay* display, const GdkXEvent* event);

}  // namespace host::x11
