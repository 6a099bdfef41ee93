"""X-level queries of windows for the GTK host tests (xdotool, xwininfo, xprop)."""

import re
import subprocess


def visible_windows(environment, title):
    """Ids of the mapped windows with that exact title, without waiting."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                           env=environment.env, capture_output=True, text=True)
    return found.stdout.split()


def position(environment, window_id):
    """(x, y) of the window's top-left corner on the screen."""
    out = environment.run(["xwininfo", "-id", window_id])
    return (int(re.search(r"Absolute upper-left X:\s+(-?\d+)", out).group(1)),
            int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", out).group(1)))


def prop(environment, window_id, name):
    return environment.run(["xprop", "-id", window_id, name])


def size_hint(environment, window_id, which):
    """The program's `which` ("minimum" or "maximum") size from WM_NORMAL_HINTS, or None."""
    match = re.search(rf"program specified {which} size:\s+(\d+) by (\d+)", prop(environment, window_id,
                                                                                 "WM_NORMAL_HINTS"))
    return (int(match.group(1)), int(match.group(2))) if match else None


def pointer(environment, *args):
    """Runs an xdotool pointer command: ("mousemove", x, y), ("mousedown", 1), ..."""
    environment.run(["xdotool", *map(str, args)])
