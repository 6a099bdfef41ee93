"""Test support: holds a text file's contents on the X clipboard of $DISPLAY, as a program the user copied
from would, until it is ended. Prints "ready" once it owns the clipboard. Run with /usr/bin/python3
(Debian's python3-gi)."""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main(path):
    with open(path, encoding="utf-8") as source:
        text = source.read()
    clipboard = Gtk.Clipboard.get_for_display(Gdk.Display.get_default(), Gdk.SELECTION_CLIPBOARD)
    clipboard.set_text(text, -1)

    def announce():
        print("ready", flush=True)
        return GLib.SOURCE_REMOVE

    GLib.idle_add(announce)
    Gtk.main()


if __name__ == "__main__":
    main(sys.argv[1])
