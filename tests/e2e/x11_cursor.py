"""The name of the cursor that the X server shows now (XFixes), as the cursor theme named it."""

import ctypes
import ctypes.util


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p), ("atom", ctypes.c_ulong),
                ("name", ctypes.c_char_p)]


def cursor_name(display_name):
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xfixes = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xfixes"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        # The version is agreed on before any other request.
        major, minor = ctypes.c_int(6), ctypes.c_int(0)
        if not xfixes.XFixesQueryVersion(display, ctypes.byref(major), ctypes.byref(minor)):
            raise RuntimeError("no XFixes on " + display_name)
        image = xfixes.XFixesGetCursorImage(display)
        if not image:
            raise RuntimeError("no cursor image")
        try:
            return (image.contents.name or b"").decode()
        finally:
            x.XFree(image)
    finally:
        x.XCloseDisplay(display)
