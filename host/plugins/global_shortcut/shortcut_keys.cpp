/*
 * Maps a shortcut to the X keysym and modifier mask a key grab needs. Only letter and digit keys
 * are accepted, and only the known modifier bits.
 */
#include "global_shortcut/shortcut_keys.h"

#include <cstdio>
#include <string>

namespace host::shortcut_keys {

namespace {

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

}  // namespace

Result<XKeys> x_keys(const Shortcut& shortcut) {
  if ((shortcut.modifiers & ~modifier::ALL) != 0)
    return fail("unknown modifier bits " + hex(shortcut.modifiers & ~modifier::ALL));
  XKeys keys;
  // Latin keysyms are the ASCII codes of the lowercase characters.
  if (shortcut.key >= key::KeyA && shortcut.key <= key::KeyZ) {
    // The offset from KeyA picks the letter, so a key two past KeyA gives 'c'.
    keys.keysym = 'a' + (shortcut.key - key::KeyA);
  } else if (shortcut.key >= key::Digit0 && shortcut.key <= key::Digit9) {
    keys.keysym = '0' + (shortcut.key - key::Digit0);
  } else {
    return fail("unknown key code " + std::to_string(shortcut.key));
  }
  // SUPER has no X bit of its own here; it shares Control with CONTROL.
  if (shortcut.modifiers & (modifier::SUPER | modifier::CONTROL)) keys.mask |= x11::CONTROL_MASK;
  if (shortcut.modifiers & modifier::SHIFT) keys.mask |= x11::SHIFT_MASK;
  if (shortcut.modifiers & modifier::ALT) keys.mask |= x11::MOD1_MASK;
  return keys;
}

}  // namespace host::shortcut_keys
