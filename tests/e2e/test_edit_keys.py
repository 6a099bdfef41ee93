"""The editing keys of a note window, pressed as the X server delivers them: undo, redo, cut, copy, paste and
select all in the editor, the tag field and a checklist item."""

import unittest

from test_note_window import NoteWindowCase, wait_until

FIELDS = {
    "editor": ".editor",
    "tag field": "input[aria-label=Tags]",
    "checklist item": "input.check-text",
}

# Keys pressed in turn after typing "abc", and the field's text after each.
STEPS = [
    (["ctrl+z"], ""),
    (["ctrl+shift+z"], "abc"),
    (["ctrl+z"], ""),
    (["ctrl+y"], "abc"),
    (["ctrl+a", "ctrl+c", "End", "ctrl+v"], "abcabc"),
    (["ctrl+a", "ctrl+x"], ""),
    (["ctrl+v"], "abcabc"),
]


class EditKeyTests(NoteWindowCase):

    def on_note_page(self):
        for handle in self.page.window_handles:
            self.page.switch_to.window(handle)
            if self.page.title == "Quillet note":
                return
        self.fail("no note page")

    def text(self, selector):
        return self.js("const e = document.querySelector(args[0]); return e.isContentEditable ? e.textContent : e.value;",
                       selector)

    def test_each_key_in_each_field(self):
        _, window = self.capture()
        self.click(window, 60, 90)  # the note window has the keyboard
        self.on_note_page()
        self.js("document.querySelector('button[title=\"Add a checklist item\"]').click();")
        wait_until(lambda: self.js("return document.querySelector('input.check-text') !== null;"), "the checklist item")
        for name, selector in FIELDS.items():
            with self.subTest(name):
                self.js("document.querySelector(args[0]).focus();", selector)
                self.env.run(["xdotool", "type", "--delay", "20", "abc"])
                wait_until(lambda: self.text(selector) == "abc", "the typed text")
                for keys, expected in STEPS:
                    self.env.run(["xdotool", "key", "--delay", "30", *keys])
                    wait_until(lambda: self.text(selector) == expected, f"{expected!r} after {' '.join(keys)}",
                               limit=10)


if __name__ == "__main__":
    unittest.main()
