"""Asks a window to close the way a window manager does: a WM_DELETE_WINDOW client message."""

import ctypes
import ctypes.util


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


class WindowGone(RuntimeError):
    """The X server refused the message: the window no longer exists."""


# Xlib's own handler would end this process on an error; this one only keeps its code.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_errors = []
_keep_error = _ERROR_HANDLER(lambda _display, event: _errors.append(event) or 0)


def close_window(display_name, window_id):
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XSetErrorHandler.restype = ctypes.c_void_p
    x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    previous = x.XSetErrorHandler(_keep_error)
    _errors.clear()
    try:
        event = _Event()
        client_message = 33
        event.client.type = client_message
        event.client.window = int(window_id)
        event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.client.format = 32
        event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        event.client.data[1] = 0  # CurrentTime
        if not x.XSendEvent(display, int(window_id), False, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        x.XSync(display, False)
        if _errors:
            raise WindowGone(f"window {window_id} is gone")
    finally:
        x.XCloseDisplay(display)
        x.XSetErrorHandler(ctypes.cast(previous, _ERROR_HANDLER))
