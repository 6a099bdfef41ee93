"""The editing keys of a note window, pressed as the X server delivers them: undo, redo, cut, copy, paste and
select all in the editor, the tag field and a checklist item, also while a non-Latin layout is active."""

import unittest

import keyboard_layout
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


# What the same physical keys give in the Russian layout.
RUSSIAN = {"z": "Cyrillic_ya", "y": "Cyrillic_en", "x": "Cyrillic_che", "c": "Cyrillic_es", "v": "Cyrillic_em",
           "a": "Cyrillic_ef"}


class EditKeyTests(NoteWindowCase):

    def use_layout(self):
        pass

    def key(self, combination):
        return combination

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
        self.use_layout()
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
                    self.env.run(["xdotool", "key", "--delay", "30", *map(self.key, keys)])
                    wait_until(lambda: self.text(selector) == expected, f"{expected!r} after {' '.join(keys)}",
                               limit=10)


class RussianLayoutEditKeyTests(EditKeyTests):
    """us,ru with the Russian group locked: each key arrives with its Cyrillic value, as the user's keyboard sends it."""

    def use_layout(self):
        # Once the program is connected: the X server goes back to its own keymap when its last client leaves.
        self.assertEqual(keyboard_layout.use_layouts(self.env, "us,ru", 1), 1)

    def key(self, combination):
        *modifiers, key = combination.split("+")
        return "+".join([*modifiers, RUSSIAN.get(key, key)])


if __name__ == "__main__":
    unittest.main()
