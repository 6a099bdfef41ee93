#pragma once

// X core modifier masks, spelled out so that code without Xlib (whose macros collide with host
// names) can use them; x11_key_grab.cpp checks them against Xlib.
namespace host::x11 {

inline constexpr unsigned SHIFT_MASK = 1u << 0;
inline constexpr unsigned LOCK_MASK = 1u << 1;
inline constexpr unsigned CONTROL_MASK = 1u << 2;
inline constexpr unsigned MOD1_MASK = 1u << 3;

}  // namespace host::x11
