"""Keyboard layouts of a test display: several XKB groups, one of them locked, as a layout switcher leaves them."""

import ctypes
import ctypes.util

_USE_CORE_KEYBOARD = 0x100


class _State(ctypes.Structure):
    _fields_ = [("group", ctypes.c_ubyte), ("locked_group", ctypes.c_ubyte), ("base_group", ctypes.c_ushort),
                ("latched_group", ctypes.c_ushort), ("mods", ctypes.c_ubyte), ("base_mods", ctypes.c_ubyte),
                ("latched_mods", ctypes.c_ubyte), ("locked_mods", ctypes.c_ubyte), ("compat_state", ctypes.c_ubyte),
                ("grab_mods", ctypes.c_ubyte), ("compat_grab_mods", ctypes.c_ubyte), ("lookup_mods", ctypes.c_ubyte),
                ("compat_lookup_mods", ctypes.c_ubyte), ("ptr_buttons", ctypes.c_ushort)]


def use_layouts(environment, layouts, locked_group):
    """Gives the display the layouts (e.g. "us,ru") and locks the group with that index; returns the locked group."""
    environment.run(["setxkbmap", "-layout", layouts])
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x.XkbOpenDisplay.restype = ctypes.c_void_p
    x.XkbOpenDisplay.argtypes = [ctypes.c_char_p] + [ctypes.POINTER(ctypes.c_int)] * 5
    x.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
    x.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(_State)]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    major, minor = ctypes.c_int(1), ctypes.c_int(0)
    display = x.XkbOpenDisplay(environment.xvfb.display.encode(), None, None, ctypes.byref(major),
                               ctypes.byref(minor), None)
    if not display:
        raise RuntimeError("cannot open display " + environment.xvfb.display + " with XKB")
    try:
        x.XkbLockGroup(display, _USE_CORE_KEYBOARD, locked_group)
        x.XSync(display, False)
        state = _State()
        x.XkbGetState(display, _USE_CORE_KEYBOARD, ctypes.byref(state))
        return state.locked_group
    finally:
        x.XCloseDisplay(display)
