"""A note window that reloads because another window saved keeps what was typed in it: a later close, change or
end of the program never writes an older text, and undo never brings back text the note did not hold."""

import os
import signal
import time
import unittest

import harness
from selenium.common.exceptions import WebDriverException
from test_close_save import ended
from test_note_window import NoteWindowCase, wait_until


class ReloadTests(NoteWindowCase):

    def before_launch(self):
        self.addCleanup(harness.kill_group, harness.start_window_manager(self.env))

    def setUp(self):
        super().setUp()
        self.pid = int(self.env.run(["xdotool", "getwindowpid", self.window]))

    def stored_html(self, note_id):
        return next((n["html"] for n in self.notes() if n["id"] == note_id), None)

    def type_keys(self, text):
        self.env.run(["xdotool", "type", "--delay", "20", text])

    def new_note(self, known=None):
        """Quick capture; the new note's id, once its window's page has written its layout entry. `known`: the
        note ids stored before, when read earlier."""
        known = {n["id"] for n in self.notes()} if known is None else known
        self.env.run(["xdotool", "key", "ctrl+shift+n"])
        wait_until(lambda: {n["id"] for n in self.notes()} - known, "the captured note")
        (note_id,) = {n["id"] for n in self.notes()} - known
        wait_until(lambda: self.layout().get(note_id, {}).get("open") is True, "the first layout entry")
        return note_id

    def window_of(self, known_windows):
        (window,) = set(harness.visible_windows(self.env, "Quillet note")) - set(known_windows)
        return window

    def typed_then_reloaded(self):
        """Note A typed into, then typed into again and a new note captured before A's delayed save."""
        note_a = self.new_note()
        window_a = self.window_of([])
        self.click(window_a, 60, 90)
        self.type_keys("first words")
        wait_until(lambda: "first words" in (self.stored_html(note_a) or ""), "the first words stored")
        known = {n["id"] for n in self.notes()}
        self.type_keys(" last words")
        # Its window is there before the next case hides every window.
        self.new_note(known)
        wait_until(lambda: "first words last words" in (self.stored_html(note_a) or ""), "the last words stored")
        return note_a

    def click_button(self, title):
        from selenium.webdriver.common.by import By

        self.page.find_element(By.XPATH, f"//button[@title='{title}']").click()

    def test_a_later_change_or_close_keeps_the_words(self):
        def close(note_id):
            self.switch_to_note_page(note_id)
            try:
                self.click_button("Close (the note is kept)")
            except WebDriverException:
                pass  # the window may go while the click is answered
            wait_until(lambda: self.layout()[note_id]["open"] is False, "the closed entry")

        def recolour(note_id):
            self.switch_to_note_page(note_id)
            self.click_button("Colour")
            self.click_button("Mint")
            wait_until(lambda: next(n for n in self.notes() if n["id"] == note_id)["color"] == "mint",
                       "the new colour stored")

        def terminate(_note_id):
            os.kill(self.pid, signal.SIGTERM)
            wait_until(lambda: ended(self.pid), "the program to end")

        # The program ends last: each case runs on a note of its own.
        for name, end in (("close button", close), ("colour", recolour), ("SIGTERM", terminate)):
            with self.subTest(name):
                for window in harness.visible_windows(self.env, "Quillet note"):
                    self.env.run(["xdotool", "windowunmap", window])
                note_id = self.typed_then_reloaded()
                end(note_id)
                self.assertIn("first words last words", self.stored_html(note_id))

    def test_windows_typed_in_turn_keep_every_word_when_the_program_ends(self):
        ids = []
        windows = []
        for n in range(5):
            ids.append(self.new_note())
            windows.append(self.window_of(windows))
        for n, (note_id, window) in enumerate(zip(ids, windows)):
            self.env.run(["xdotool", "windowactivate", "--sync", window])
            self.click(window, 60, 90)
            self.type_keys(f"words of window {n} " * 6)
        os.kill(self.pid, signal.SIGTERM)
        wait_until(lambda: ended(self.pid), "the program to end")
        stored = {n["id"]: n["html"] for n in self.notes()}
        for n, note_id in enumerate(ids):
            self.assertIn(f"words of window {n} " * 5 + f"words of window {n}", stored[note_id], stored)
            self.assertIn(f"words of window {n} " * 5 + f"words of window {n}", self.stored_html(note_id), n)

    def editor_text(self):
        return self.js("return document.querySelector('.editor').textContent;")

    def save_from_board(self, note_id, html):
        note = next(n for n in self.notes() if n["id"] == note_id)
        self.page.switch_to.window(self.board_handle)
        self.js("await hostBridge.invoke('save_note', {note: args[0]});", {**note, "html": html})
        wait_until(lambda: self.stored_html(note_id) == html, "the text changed by the board")

    def test_a_window_in_the_back_shows_another_pages_text_and_types_on_after_it(self):
        self.board_handle = self.page.current_window_handle
        note_id = self.new_note()
        window = self.window_of([])
        self.type_keys("alpha")
        wait_until(lambda: self.stored_html(note_id) == "alpha", "alpha stored")
        # The next note's window comes to the front; the first keeps its caret, in the back.
        self.new_note()
        self.save_from_board(note_id, "alpha gamma")
        self.switch_to_note_page(note_id)
        wait_until(lambda: self.editor_text() == "alpha gamma", "the board's text in the window in the back")
        self.env.run(["xdotool", "windowactivate", "--sync", window])
        self.type_keys(" delta")
        wait_until(lambda: self.stored_html(note_id) == "alpha gamma delta", "the typing after the board's text")

    def test_undo_after_a_reload_brings_back_only_what_the_editor_held(self):
        def captured_elsewhere(_note_id):
            self.new_note()

        def changed_elsewhere(note_id):
            self.save_from_board(note_id, "alpha gamma")

        self.board_handle = self.page.current_window_handle
        # What the editor may show after each undo: a state it really held, never a mix of old and new nodes.
        cases = (("another note captured", captured_elsewhere, "alpha", {"alpha", "", "abc"}),
                 ("the text changed by another page", changed_elsewhere, "alpha gamma", {"alpha gamma"}))
        for name, reload, shown, undone in cases:
            with self.subTest(name):
                for window in harness.visible_windows(self.env, "Quillet note"):
                    self.env.run(["xdotool", "windowunmap", window])
                note_id = self.new_note()
                window = self.window_of([])
                self.click(window, 60, 90)
                # Each step its own undo step: a click ends the one before.
                self.type_keys("abc")
                self.click(window, 60, 90)
                self.env.run(["xdotool", "key", "--delay", "30", "ctrl+a", "BackSpace"])
                self.click(window, 60, 90)
                self.type_keys("alpha")
                wait_until(lambda: self.stored_html(note_id) == "alpha", "alpha stored")
                self.switch_to_note_page(note_id)
                self.js("document.querySelector('input[aria-label=Tags]').focus();")
                reload(note_id)
                self.switch_to_note_page(note_id)
                wait_until(lambda: self.editor_text() == shown, "the reloaded text")
                self.env.run(["xdotool", "windowactivate", "--sync", window])
                self.click(window, 60, 90)
                self.env.run(["xdotool", "key", "End"])
                self.type_keys(" beta")
                wait_until(lambda: self.editor_text() == shown + "\xa0beta" or self.editor_text() == shown + " beta",
                           "beta typed")
                seen = []
                for _ in range(3):
                    self.env.run(["xdotool", "key", "ctrl+z"])
                    time.sleep(0.4)
                    seen.append(self.editor_text())
                self.assertEqual(seen[0], shown)
                self.assertLessEqual(set(seen), undone, seen)
                wait_until(lambda: self.stored_html(note_id) == seen[-1], "the last state stored")


if __name__ == "__main__":
    unittest.main()
