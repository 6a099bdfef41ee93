"""The board of the real executable: note files handed over from outside, and note windows reopened at start."""

import contextlib
import json
import os
import subprocess
import unittest
import zipfile

import harness
from test_app import GUARD, QUILLET, DrivenCase, wait_until
from test_note_window import absolute_geometry, read_json


def note(note_id, html, **fields):
    record = {"id": note_id, "html": html, "checklist": [], "strokes": [], "tags": [], "color": "sun",
              "pinned": False, "collapsed": False, "createdAt": 1767225600000, "updatedAt": 1767225600000}
    record.update(fields)
    return record


def write_note_file(path, notes):
    """A note file as the program writes one: a ZIP of manifest.json, then notes.json."""
    manifest = {"format": "quillet", "version": 1, "minor": 0, "appVersion": "0.1.4", "createdAt": 1767225600000,
                "kind": "note" if len(notes) == 1 else "board", "noteCount": len(notes)}
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("manifest.json", json.dumps(manifest, indent=1))
        archive.writestr("notes.json", json.dumps({"notes": notes}))


class BoardCase(DrivenCase):
    """A driven Quillet whose data folder can be seeded before it starts."""

    def data(self, name):
        return self.env.path("data", "com.quillet.app", name)

    def assert_imported(self, stored, expected):
        """`stored` is the file's note `expected` as imported: the same note stamped after the file's time."""
        self.assertGreater(stored["updatedAt"], expected["updatedAt"])
        self.assertEqual({**stored, "updatedAt": expected["updatedAt"]}, expected)

    def seed(self, notes, layout=None):
        os.makedirs(self.data(""), exist_ok=True)
        with open(self.data("notes.json"), "w") as stored:
            json.dump({"notes": notes, "version": 1}, stored)
        if layout is not None:
            with open(self.data("layout.json"), "w") as stored:
                json.dump(layout, stored)

    def stored_notes(self):
        return read_json(self.data("notes.json"), {"notes": []})["notes"]

    def texts(self, selector):
        return harness.texts(self.page, selector)

    def click(self, selector, text):
        harness.click_text(self.page, selector, text)

    def wait_for_text(self, selector, text):
        wait_until(lambda: self.texts(selector) == [text], f"{selector} to read {text!r}")


class SecondLaunchImportTests(BoardCase):
    """Note files named by a second launch reach the running board's import dialogs."""

    def before_launch(self):
        self.folder = self.env.path("home", "files")
        os.makedirs(self.folder)
        self.existing = note("trip-1", "<p>Old note</p>")
        self.seed([self.existing])

    def launch_again(self, *names):
        second = subprocess.run([QUILLET, *names], cwd=self.folder, env=self.env.env, capture_output=True, text=True,
                                timeout=GUARD)
        self.assertEqual(second.returncode, 0, second.stderr)

    def test_import_adds_the_files_notes_as_cards_and_to_the_store(self):
        packing = note("trip-1", "<p>Packing list</p><p>passport, charger</p>", tags=["trip"], color="mint",
                       checklist=[{"id": "c1", "text": "tickets", "done": True}])
        hotel = note("trip-2", "<p>Hotel</p><p>check in after 3</p>", tags=["trip"])
        write_note_file(os.path.join(self.folder, "Trip.quillet"), [packing, hotel])
        self.wait_for_text(".board-foot", "1 note · saved only on this computer · quick capture Ctrl+Shift+N")

        self.launch_again("Trip.quillet")

        self.wait_for_text("#imp-title", "Import 2 notes?")
        self.assertEqual(self.texts(".modal p.muted"), [
            "From Trip.quillet",
            "1 of these is already in your notes, so it will be added as new copies. "
            "Your existing notes are not changed."])
        self.assertEqual(self.texts(".preview-list li"), ["Packing list", "Hotel"])
        self.assertEqual(len(self.stored_notes()), 1)  # nothing before the user's answer

        self.click(".modal .btn.primary", "Import")
        self.wait_for_text(".toast", "Imported 2 notes.")
        self.assertEqual(self.texts(".modal"), [])
        wait_until(lambda: len(self.texts(".card")) == 3, "three cards")
        self.assertCountEqual(self.texts(".card h3"), ["Old note", "Packing list", "Hotel"])

        stored = self.stored_notes()
        self.assertEqual(len(stored), 3)
        self.assertEqual(stored[0], self.existing)
        copy = next(n for n in stored if n["html"] == packing["html"])
        self.assertNotIn(copy["id"], ("trip-1", "trip-2"))
        self.assert_imported({**copy, "id": "trip-1"}, packing)
        self.assert_imported(next(n for n in stored if n["id"] == "trip-2"), hotel)

    def test_files_of_one_launch_come_one_dialog_after_the_other(self):
        write_note_file(os.path.join(self.folder, "first.quillet"),
                        [note("f1", "<p>One</p>"), note("f2", "<p>Two</p>")])
        with open(os.path.join(self.folder, "broken.quillet"), "wb") as broken:
            broken.write(b"not a zip archive")
        write_note_file(os.path.join(self.folder, "second.quillet"), [note("s1", "<p>Groceries</p>")])
        self.wait_for_text(".board-foot", "1 note · saved only on this computer · quick capture Ctrl+Shift+N")

        self.launch_again("first.quillet", "broken.quillet", "second.quillet")

        self.wait_for_text("#imp-title", "Import 2 notes?")
        self.click(".modal .btn", "Cancel")
        self.wait_for_text(".modal h2", "Can't import that file")
        self.assertEqual(self.texts(".modal p"),
                         ["broken.quillet", "This is not a Quillet file (it could not be opened as one)."])
        self.click(".modal .btn", "OK")
        self.wait_for_text("#imp-title", "Import 1 note?")
        self.assertEqual(self.texts(".modal p.muted"), ["From second.quillet"])
        self.click(".modal .btn.primary", "Import")

        self.wait_for_text(".toast", "Imported 1 note.")
        wait_until(lambda: len(self.stored_notes()) == 2, "the imported note in notes.json")
        existing, groceries = self.stored_notes()
        self.assertEqual(existing, self.existing)
        self.assert_imported(groceries, note("s1", "<p>Groceries</p>"))
        self.assertEqual(self.texts(".modal"), [])


class FirstLaunchImportTests(BoardCase):
    """A note file named on the command line waits until the board has started."""

    def before_launch(self):
        path = self.env.path("home", "Shopping.quillet")
        write_note_file(path, [note("s1", "<p>Groceries</p>")])
        self.launch_args = (path,)

    def test_the_board_shows_its_preview_at_start(self):
        self.wait_for_text("#imp-title", "Import 1 note?")
        self.click(".modal .btn.primary", "Import")
        self.wait_for_text(".card h3", "Groceries")
        [groceries] = self.stored_notes()
        self.assert_imported(groceries, note("s1", "<p>Groceries</p>"))


class TagFilterTests(BoardCase):
    """The tag filter lets go of a tag that no note carries any more."""

    def before_launch(self):
        self.seed([note("w1", "<p>Quarterly report</p>", tags=["work"]),
                   note("h1", "<p>Plant tomatoes</p>", tags=["home"])])

    def chips(self):
        return self.js("return Array.from(document.querySelectorAll('.chip'),"
                       "  (chip) => chip.textContent + ':' + chip.className);")

    def test_deleting_the_only_note_of_the_selected_tag_shows_every_note_again(self):
        self.wait_for_text(".board-foot", "2 notes · saved only on this computer · quick capture Ctrl+Shift+N")
        self.click(".chip", "#work")
        wait_until(lambda: self.texts(".card h3") == ["Quarterly report"], "the filtered cards")

        self.click(".card .mini", "Delete")
        self.click(".page-dialog button", "OK")
        wait_until(lambda: [n["id"] for n in self.stored_notes()] == ["h1"], "the note to be deleted")
        wait_until(lambda: self.texts(".card h3") == ["Plant tomatoes"], "the other note's card")
        self.assertEqual(self.chips(), ["All:chip on", "#home:chip"])
        self.assertEqual(self.texts(".empty"), [])

        self.click(".btn.primary", "+ New note")
        wait_until(lambda: len(self.stored_notes()) == 2, "the new note in notes.json")
        wait_until(lambda: len(self.texts(".card")) == 2, "the new note's card")
        self.assertEqual(self.texts(".board-foot"),
                         ["2 notes · saved only on this computer · quick capture Ctrl+Shift+N"])

    def test_removing_the_selected_tag_in_its_note_window_shows_every_note_again(self):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys

        self.wait_for_text(".board-foot", "2 notes · saved only on this computer · quick capture Ctrl+Shift+N")
        self.click(".chip", "#work")
        wait_until(lambda: self.texts(".card h3") == ["Quarterly report"], "the filtered cards")
        board = self.page.current_window_handle
        self.click(".card .mini", "Open")

        def note_page():
            for handle in self.page.window_handles:
                self.page.switch_to.window(handle)
                if self.page.execute_script("return location.search === '?note=w1' && "
                                            "!!document.querySelector('.note-tags input');"):
                    return True
            return False

        wait_until(note_page, "the note window's page")
        tags = self.page.find_element(By.CSS_SELECTOR, ".note-tags input")
        tags.click()
        tags.send_keys(Keys.END, *[Keys.BACKSPACE] * len("#work"), Keys.ENTER)
        wait_until(lambda: self.stored_notes()[0]["tags"] == [], "the tag removed in notes.json")

        self.page.switch_to.window(board)
        wait_until(lambda: len(self.texts(".card")) == 2, "every card")
        self.assertEqual(self.chips(), ["All:chip on", "#home:chip"])


class UnplacedOpenTests(BoardCase):
    """A note opened from its card with no saved place (imported or synced) gets a window of its own shape."""

    def before_launch(self):
        self.seed([note("folded", "<p>Folded away</p>", collapsed=True), note("flat", "<p>Open flat</p>")])

    def test_a_collapsed_note_opens_at_the_collapsed_height_and_an_expanded_one_at_the_full_size(self):
        self.wait_for_text(".board-foot", "2 notes · saved only on this computer · quick capture Ctrl+Shift+N")
        for title, size in (("Folded away", (320, 44)), ("Open flat", (320, 340))):
            with self.subTest(title):
                shown = set(harness.visible_windows(self.env, "Quillet note"))
                self.js("Array.from(document.querySelectorAll('.card'))"
                        "  .find((card) => card.querySelector('h3').textContent === args[0])"
                        "  .querySelector('.mini').click();", title)
                [window] = wait_until(lambda: set(harness.visible_windows(self.env, "Quillet note")) - shown,
                                      "the note's window")
                self.assertEqual(absolute_geometry(self.env, window)[2:], size)


# Saved geometry (x, y, inner w, inner h) of the seeded notes; the layout map's order is its sorted keys.
FIRST = {"x": 100, "y": 120, "w": 300, "h": 260, "open": True}
CLOSED = {"x": 500, "y": 200, "w": 320, "h": 340, "open": False}
LAST = {"x": 700, "y": 400, "w": 340, "h": 300, "open": True}


class ReopenTests(BoardCase):
    """Note windows that were open at exit come back at their saved place at the next start."""

    def before_launch(self):
        # Store order differs from layout order, the last note is pinned, and "gone" has no note.
        self.seed([note("z-last", "<p>Last</p>", pinned=True), note("m-closed", "<p>Closed</p>"),
                   note("a-first", "<p>First</p>")],
                  {"z-last": LAST, "m-closed": CLOSED, "a-first": FIRST, "gone": FIRST})

    def note_windows(self):
        """The visible note windows, oldest first (X window ids grow with each new window)."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillet note$"], env=self.env.env,
                               capture_output=True, text=True)
        return sorted(found.stdout.split(), key=int)

    def assert_placed(self, expected):
        """Waits until the note windows stand at `expected` (x, y, w, h), oldest first, then checks it."""
        def places():
            return [absolute_geometry(self.env, window) for window in self.note_windows()]

        with contextlib.suppress(AssertionError):
            wait_until(lambda: places() == expected, "the reopened windows")
        self.assertEqual(places(), expected)

    def wait_for_note_page(self, note_id):
        """Waits until the note's page shows its close button (the window's page has started)."""
        board = self.page.current_window_handle

        def ready():
            for handle in self.page.window_handles:
                self.page.switch_to.window(handle)
                if self.page.execute_script("return location.search === arguments[0] && "
                                            "!!document.querySelector('[title=\"Close (the note is kept)\"]');",
                                            "?note=" + note_id):
                    return True
            return False

        try:
            wait_until(ready, f"the page of {note_id}")
        finally:
            self.page.switch_to.window(board)

    @staticmethod
    def place(entry):
        return (entry["x"], entry["y"], entry["w"], entry["h"])

    def test_open_windows_reopen_at_their_saved_place_in_layout_order(self):
        # The windows open one at a time in layout order: the closed note's would come before the last one's.
        self.assert_placed([self.place(FIRST), self.place(LAST)])
        first, last = self.note_windows()
        self.assertNotIn("_NET_WM_STATE_ABOVE", harness.net_wm_state(self.env, first))
        self.assertIn("_NET_WM_STATE_ABOVE", harness.net_wm_state(self.env, last))
        self.assertFalse(read_json(self.data("layout.json"), {})["m-closed"]["open"])

    def test_a_window_closed_with_its_button_stays_closed_at_the_next_start(self):
        self.assert_placed([self.place(FIRST), self.place(LAST)])
        first = self.note_windows()[0]
        self.wait_for_note_page("a-first")
        # The rightmost bar button: "Close (the note is kept)".
        self.env.run(["xdotool", "mousemove", "--window", first, str(FIRST["w"] - 17), "16", "click", "1"])
        wait_until(lambda: read_json(self.data("layout.json"), {})["a-first"]["open"] is False, "the closed entry")
        wait_until(lambda: len(self.note_windows()) == 1, "the window to close")

        self.page.quit()
        wait_until(lambda: not self.note_windows(), "the program to end")
        self.page = self.driver.session(QUILLET, "Quillet")
        self.wait_for_text(".board-foot", "3 notes · saved only on this computer · quick capture Ctrl+Shift+N")
        self.assert_placed([self.place(LAST)])


if __name__ == "__main__":
    unittest.main()
