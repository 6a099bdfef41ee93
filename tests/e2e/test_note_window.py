"""A note window of the real executable: typing reaches the store, the close button and the saved geometry."""

import contextlib
import json
import re
import subprocess
import time
import unittest

import harness
import x11_cursor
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


# `active`: the focused element; the editor has it, with the caret after all of its text.
FOCUS_IS = "const active = document.activeElement;"
CARET_AT_END = """
const editor = document.querySelector('.editor');
const caret = getSelection();
if (active !== editor || !caret.isCollapsed || !editor.contains(caret.focusNode)) return false;
const after = document.createRange();
after.setStart(caret.focusNode, caret.focusOffset);
after.setEnd(editor, editor.childNodes.length);
return after.toString() === '';
"""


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

    def switch_to_note_page(self, note_id):
        harness.switch_to_note_page(self.page, note_id)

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

    def test_keys_go_to_the_editor_with_no_click_and_after_a_click_on_the_bar(self):
        note_id, window = self.capture()
        # No click: the new window's editor has the caret.
        self.env.run(["xdotool", "type", "--delay", "5", "first"])
        wait_until(lambda: "first" in self.notes()[0]["html"], "the keys typed with no click in notes.json")
        # The bar's empty middle takes no focus: what is typed next still reaches the editor.
        width = absolute_geometry(self.env, window)[2]
        self.click(window, width // 2, 16)
        self.env.run(["xdotool", "type", "--delay", "5", " then more"])
        wait_until(lambda: "first then more" in self.notes()[0]["html"], "the keys typed after the bar click")
        self.assertEqual(self.notes()[0]["id"], note_id)

    def test_a_press_on_the_body_below_the_content_puts_the_caret_at_the_end_of_the_text(self):
        note_id, window = self.capture()
        self.env.run(["xdotool", "type", "--delay", "5", "Milk"])
        wait_until(lambda: "Milk" in self.notes()[0]["html"], "the typed text")
        self.switch_to_note_page(note_id)
        self.press("Add a checklist item")
        wait_until(lambda: self.js(FOCUS_IS + "return active.classList.contains('check-text');"), "the item's field")
        below = self.js("const list = document.querySelector('.checklist').getBoundingClientRect();"
                        "const body = document.querySelector('.note-body').getBoundingClientRect();"
                        "return Math.round((list.bottom + body.bottom) / 2);")

        self.click(window, 60, below)
        wait_until(lambda: self.js(FOCUS_IS + CARET_AT_END), "the caret at the end of the text")
        self.env.run(["xdotool", "type", "--delay", "5", " and eggs"])
        wait_until(lambda: "Milk and eggs" in self.notes()[0]["html"], "the text typed after the press")

        # With the pen on the press draws, and the caret stays where it was.
        self.press("Pen (draw or write by hand)")
        self.js("document.querySelector('.check-text').focus();")
        self.click(window, 60, below)
        wait_until(lambda: len(self.notes()[0]["strokes"]) == 1, "the dot drawn by the press")
        self.assertTrue(self.js(FOCUS_IS + "return active.classList.contains('check-text');"))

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

    def press(self, title):
        """Clicks the page's button with that title or text, as a user would."""
        from selenium.webdriver.common.by import By

        wait_until(lambda: self.page.find_elements(By.XPATH, f"//button[@title='{title}' or text()='{title}']"),
                   f"the button {title!r}")
        self.page.find_element(By.XPATH, f"//button[@title='{title}' or text()='{title}']").click()

    def dialog_box(self):
        """The in-page dialog's box (left, top, right, bottom) and the page's (width, height), or None."""
        return self.js("const box = document.querySelector('.page-dialog');"
                       "if (!box) return null;"
                       "const r = box.getBoundingClientRect();"
                       "return [[r.left, r.top, r.right, r.bottom], [innerWidth, innerHeight]];")

    def test_a_collapsed_window_shows_the_whole_delete_question(self):
        note_id, window = self.capture()
        self.switch_to_note_page(note_id)
        self.press("Collapse")
        wait_until(lambda: harness.window_geometry(self.env, window)[1] == 44, "the collapsed window")

        self.press("Delete note")

        def readable():
            shown = self.dialog_box()
            if not shown:
                return None
            (left, top, right, bottom), (width, height) = shown
            return 0 <= left and 0 <= top and right <= width and bottom <= height and shown

        with contextlib.suppress(AssertionError):
            wait_until(readable, "the whole question inside the window")
        shown = self.dialog_box()
        self.assertTrue(readable(), shown)
        # The page's height is the X window's: the question is on the screen, not only in the page.
        self.assertGreaterEqual(harness.window_geometry(self.env, window)[1], shown[0][3])
        self.assertEqual(self.js("return document.querySelector('.page-dialog-text').textContent;"),
                         "Delete this note? This can't be undone.")

        self.press("Cancel")
        wait_until(lambda: harness.window_geometry(self.env, window)[1] == 44, "the window collapsed again")
        self.assertIsNone(self.dialog_box())
        self.assertTrue(self.notes()[0]["collapsed"])

        self.press("Delete note")
        wait_until(readable, "the question again")
        from selenium.common.exceptions import NoSuchWindowException

        # The deletion destroys the window while the click is still being answered.
        with contextlib.suppress(NoSuchWindowException):
            self.press("OK")
        wait_until(lambda: self.notes() == [], "the note to be deleted")
        wait_until(lambda: not harness.visible_windows(self.env, "Quillet note"), "the window to go")


# Drags with the mouse on the window's border: where the press is (from the window's width and height), how far
# the pointer then goes, the cursor shown there, and how (x, y, width, height) change.
RESIZE_DRAGS = [
    ("bottom-right corner", lambda w, h: (w - 1, h - 1), (60, 40), "se-resize", (0, 0, 60, 40)),
    ("right edge", lambda w, h: (w - 2, h // 2), (30, 0), "e-resize", (0, 0, 30, 0)),
    ("bottom edge", lambda w, h: (w // 2, h - 1), (0, 25), "s-resize", (0, 0, 0, 25)),
    ("left edge", lambda w, h: (0, h // 2), (-20, 0), "w-resize", (-20, 0, 20, 0)),
    ("top edge", lambda w, h: (w // 2, 1), (0, -15), "n-resize", (0, -15, 0, 15)),
    ("top-left corner", lambda w, h: (1, 1), (10, 10), "nw-resize", (10, 10, -10, -10)),
    ("top-right corner", lambda w, h: (w - 1, 2), (15, -10), "ne-resize", (0, -10, 15, 10)),
    ("bottom-left corner", lambda w, h: (2, h - 2), (-10, 10), "sw-resize", (-10, 0, 10, 10)),
]


class ResizeEdgeTests(NoteWindowCase):
    """The borderless note window resized by its edges and corners with the mouse, under a window manager."""

    def before_launch(self):
        self.addCleanup(harness.kill_group, harness.start_window_manager(self.env))

    def pointer(self, *args):
        self.env.run(["xdotool", *map(str, args)])

    def cursor(self):
        return x11_cursor.cursor_name(self.env.xvfb.display)

    def drag(self, window, start, end):
        """Presses at `start`, moves a pixel at a time until the window changes (the window manager has taken the
        drag over), then on to `end`, and lets go there."""
        before = absolute_geometry(self.env, window)
        self.pointer("mousedown", 1)
        sign = [(b > a) - (b < a) for a, b in zip(start, end)]
        step = 0
        while absolute_geometry(self.env, window) == before:
            step += 1
            self.assertLess(step, 100, "the window never changed")
            self.pointer("mousemove", start[0] + sign[0] * step, start[1] + sign[1] * step)
        self.pointer("mousemove", *end)
        self.pointer("mouseup", 1)

    def test_each_edge_and_corner_resizes_with_its_cursor_and_the_size_is_saved(self):
        note_id, window = self.capture()
        self.env.run(["xdotool", "windowmove", window, "300", "250"])
        wait_until(lambda: absolute_geometry(self.env, window)[:2] == (300, 250), "the window at its place")
        for name, grab, (dx, dy), cursor, change in RESIZE_DRAGS:
            with self.subTest(name):
                x, y, w, h = absolute_geometry(self.env, window)
                # From inside the note onto the border: the page's cursor gives way to the edge's.
                self.pointer("mousemove", x + w // 2, y + h // 2)
                gx, gy = grab(w, h)
                self.pointer("mousemove", x + gx, y + gy)
                wait_until(lambda: self.cursor() == cursor, f"the {cursor} cursor", limit=10)
                self.drag(window, (x + gx, y + gy), (x + gx + dx, y + gy + dy))
                expected = tuple(a + b for a, b in zip((x, y, w, h), change))
                wait_until(lambda: absolute_geometry(self.env, window) == expected, f"the window at {expected}",
                           limit=10)
                wait_until(lambda: self.layout()[note_id] == dict(zip("xywh", expected), open=True),
                           "the new geometry in layout.json", limit=10)
                self.pointer("mousemove", x + w // 2, y + h // 2)
                wait_until(lambda: not self.cursor().endswith("-resize"), "the page's own cursor back", limit=10)

    def test_a_drag_begun_in_the_page_reaches_it_over_the_border_and_beyond(self):
        # Such as a text selection or an ink stroke that runs off the note.
        note_id, window = self.capture()
        self.switch_to_note_page(note_id)
        self.js("window.__moves = []; addEventListener('pointermove', (e) => __moves.push(e.clientX));")
        x, y, w, h = absolute_geometry(self.env, window)
        self.pointer("mousemove", x + w // 2, y + h // 2)
        self.pointer("mousedown", 1)
        for across in (w - 2, w + 30):
            self.pointer("mousemove", x + across, y + h // 2)
            wait_until(lambda: across in self.js("return __moves;"), f"the page's pointer at {across}", limit=10)
        self.pointer("mouseup", 1)
        self.assertEqual(absolute_geometry(self.env, window), (x, y, w, h))

    def test_a_drag_stops_at_the_smallest_size(self):
        note_id, window = self.capture()
        self.env.run(["xdotool", "windowmove", window, "300", "250"])
        wait_until(lambda: absolute_geometry(self.env, window)[:2] == (300, 250), "the window at its place")
        x, y, w, h = absolute_geometry(self.env, window)
        self.pointer("mousemove", x + w - 1, y + h - 1)
        self.drag(window, (x + w - 1, y + h - 1), (x, y))
        wait_until(lambda: absolute_geometry(self.env, window) == (x, y, 220, 44), "the smallest window", limit=10)
        wait_until(lambda: self.layout()[note_id] == {"x": x, "y": y, "w": 220, "h": 44, "open": True},
                   "the smallest size in layout.json", limit=10)


if __name__ == "__main__":
    unittest.main()
