"""A note window of the real executable: typing reaches the store, the close button and the saved geometry."""

import json
import re
import subprocess
import time
import unittest

import harness
from test_app import QUILLET, DrivenCase, wait_until


def read_json(path, default):
    try:
        with open(path) as stored:
            return json.load(stored)
    except FileNotFoundError:
        return default


def absolute_geometry(environment, window_id):
    """(x, y, width, height) of the window on the screen, from xwininfo."""
    out = environment.run(["xwininfo", "-id", window_id])
    fields = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
    return tuple(int(re.search(re.escape(name) + r":\s+(-?\d+)", out).group(1)) for name in fields)


class NoteWindowCase(DrivenCase):
    """Quick capture opens the window; the pointer and keys come from xdotool, as a user's would."""

    def data(self, name):
        return self.env.path("data", "com.quillet.app", name)

    def notes(self):
        return read_json(self.data("notes.json"), {"notes": []})["notes"]

    def layout(self):
        return read_json(self.data("layout.json"), {})

    def note_window(self):
        return harness.find_window(self.env, "Quillet note")

    def click(self, window, x, y):
        self.env.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"])

    def capture(self):
        self.env.run(["xdotool", "key", "ctrl+shift+n"])
        wait_until(lambda: len(self.notes()) == 1, "the captured note")
        note_id = self.notes()[0]["id"]
        window = self.note_window()
        # The page has subscribed to moves once it wrote its first layout entry.
        wait_until(lambda: self.layout().get(note_id, {}).get("open") is True, "the first layout entry")
        return note_id, window


class NoteWindowTests(NoteWindowCase):

    def test_typed_text_reaches_the_store(self):
        note_id, window = self.capture()
        # Below the bar and the toolbar: the editor.
        self.click(window, 60, 90)
        started = time.monotonic()
        self.env.run(["xdotool", "type", "--delay", "20", "Milk and eggs"])
        wait_until(lambda: "Milk and eggs" in self.notes()[0]["html"], "the typed text in notes.json")
        print(f"typed text stored {time.monotonic() - started:.2f} s after the first key")
        self.assertEqual(self.notes()[0]["id"], note_id)

    def test_close_button_keeps_the_geometry_for_the_next_start(self):
        note_id, window = self.capture()
        self.env.run(["xdotool", "windowmove", window, "210", "170"])
        self.env.run(["xdotool", "windowsize", window, "360", "300"])
        wait_until(lambda: self.layout()[note_id] == {"x": 210, "y": 170, "w": 360, "h": 300, "open": True},
                   "the moved and resized geometry in layout.json")

        width = absolute_geometry(self.env, window)[2]
        # The rightmost bar button: "Close (the note is kept)".
        self.click(window, width - 17, 16)
        wait_until(lambda: self.layout()[note_id]["open"] is False, "the closed entry")
        self.assertEqual(self.layout()[note_id], {"x": 210, "y": 170, "w": 360, "h": 300, "open": False})
        wait_until(lambda: not subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillet note$"],
                                              env=self.env.env, capture_output=True).stdout, "the window to close")

        # Next start: the saved entry places the window where it was.
        self.page.quit()
        self.page = self.driver.session(QUILLET, "Quillet")
        self.js("const layout = await hostBridge.invoke('get_layout');"
                "const e = layout[args[0]];"
                "await hostBridge.invoke('open_note_window', {id: args[0], geo: {x: e.x, y: e.y, w: e.w, h: e.h}});",
                note_id)
        self.assertEqual(absolute_geometry(self.env, self.note_window()), (210, 170, 360, 300))


if __name__ == "__main__":
    unittest.main()
