#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "host/host_handle.h"
#include "host/plugin.h"
#include "host/result.h"

namespace host {

// Modifier bits of a shortcut. On Linux SUPER (the command key) and CONTROL both mean Control.
namespace modifier {
inline constexpr std::uint32_t ALT = 0x0001;
inline constexpr std::uint32_t CONTROL = 0x0008;
inline constexpr std::uint32_t SHIFT = 0x0200;
inline constexpr std::uint32_t SUPER = 0x2000;
inline constexpr std::uint32_t ALL = ALT | CONTROL | SHIFT | SUPER;
}  // namespace modifier

// Key codes, numbered in the alphabetical order of the UI Events code names.
namespace key {
inline constexpr std::uint32_t Digit0 = 5;
inline constexpr std::uint32_t Digit1 = 6;
inline constexpr std::uint32_t Digit2 = 7;
inline constexpr std::uint32_t Digit3 = 8;
inline constexpr std::uint32_t Digit4 = 9;
inline constexpr std::uint32_t Digit5 = 10;
inline constexpr std::uint32_t Digit6 = 11;
inline constexpr std::uint32_t Digit7 = 12;
inline constexpr std::uint32_t Digit8 = 13;
inline constexpr std::uint32_t Digit9 = 14;
inline constexpr std::uint32_t KeyA = 19;
inline constexpr std::uint32_t KeyB = 20;
inline constexpr std::uint32_t KeyC = 21;
inline constexpr std::uint32_t KeyD = 22;
inline constexpr std::uint32_t KeyE = 23;
inline constexpr std::uint32_t KeyF = 24;
inline constexpr std::uint32_t KeyG = 25;
inline constexpr std::uint32_t KeyH = 26;
inline constexpr std::uint32_t KeyI = 27;
inline constexpr std::uint32_t KeyJ = 28;
inline constexpr std::uint32_t KeyK = 29;
inline constexpr std::uint32_t KeyL = 30;
inline constexpr std::uint32_t KeyM = 31;
inline constexpr std::uint32_t KeyN = 32;
inline constexpr std::uint32_t KeyO = 33;
inline constexpr std::uint32_t KeyP = 34;
inline constexpr std::uint32_t KeyQ = 35;
inline constexpr std::uint32_t KeyR = 36;
inline constexpr std::uint32_t KeyS = 37;
inline constexpr std::uint32_t KeyT = 38;
inline constexpr std::uint32_t KeyU = 39;
inline constexpr std::uint32_t KeyV = 40;
inline constexpr std::uint32_t KeyW = 41;
inline constexpr std::uint32_t KeyX = 42;
inline constexpr std::uint32_t KeyY = 43;
inline constexpr std::uint32_t KeyZ = 44;
}  // namespace key

// A system-wide key combination.
struct Shortcut {
  std::uint32_t modifiers = 0;
  std::uint32_t key = 0;
  std::uint32_t id = 0;  // modifiers << 16 | key

  static constexpr Shortcut make(std::uint32_t modifiers, std::uint32_t key) {
    return {modifiers, key, modifiers << 16 | key};
  }
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

enum class ShortcutState { Pressed, Released };

struct ShortcutEvent {
  ShortcutState state;
  // When the keys were pressed, on the display server's clock (milliseconds); 0 when unknown.
  std::uint32_t time = 0;
};

// Called on the main thread with the shortcut whose keys were pressed or released.
using ShortcutHandler = std::function<void(const HostHandle&, const Shortcut&, ShortcutEvent)>;

inline constexpr std::string_view GLOBAL_SHORTCUT_PLUGIN = "global-shortcut";

// What register_shortcut looks for among the application's plugins; a backend (or a test)
// provides the implementation.
class ShortcutPlugin : public Plugin {
 public:
  std::string_view name() const override { return GLOBAL_SHORTCUT_PLUGIN; }
  // Grabs the combination system-wide on the main thread; a call from another thread waits for it
  // there, so it must not come from a thread that the main thread is waiting on.
  virtual Result<void> register_shortcut(const HostHandle& handle, const Shortcut& shortcut) = 0;
};

// Registers `shortcut` with the application's global-shortcut plugin. Errors: no such plugin,
// the run loop not running (before ready or after exit), a modifier or key outside the tables
// above, a key missing from the keyboard, a combination registered already (SUPER and CONTROL
// count as one on Linux), or one that another application holds.
Result<void> register_shortcut(const HostHandle& handle, const Shortcut& shortcut);

}  // namespace host
