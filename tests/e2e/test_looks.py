"""What the eye judges, measured: a disabled button looks disabled, board buttons answer the pointer, the note bar's
🗑 stands out from every note colour, and an ink-only note shows no placeholder through its ink."""

import unittest

import screen
from test_board import note
from user_case import UserCase, wait_until

# Each note colour: its swatch's title and the bar's colour (the palette's edge colour).
NOTE_COLOURS = {"sun": ("Sunny", (0xf2, 0xd6, 0x5c)), "peach": ("Peach", (0xf5, 0xad, 0x73)),
                "rose": ("Rose", (0xef, 0x93, 0xab)), "mint": ("Mint", (0x7f, 0xd3, 0xa0)),
                "sky": ("Sky", (0x86, 0xb8, 0xef)), "lilac": ("Lilac", (0xae, 0x96, 0xec)),
                "slate": ("Night", (0x46, 0x52, 0x6b))}
STROKE = {"color": "#1d2433", "size": 4, "points": [[20, 10, 0.5], [200, 30, 0.5], [40, 60, 0.5]]}

# How the element matching args[0] with the text args[1] is drawn.
LOOK = """
const found = Array.from(document.querySelectorAll(args[0])).find((e) => e.textContent === args[1]);
const s = getComputedStyle(found);
return [s.backgroundColor, s.backgroundImage, s.borderColor, s.color];
"""


class EmptyBoardLookTests(UserCase):

    def test_the_disabled_export_button_looks_disabled(self):
        self.wait_for_text(".board-foot", "0 notes · saved only on this computer · quick capture Ctrl+Shift+N")
        look = self.js("return ['Export ▾', 'Import ▾'].map((text) => {"
                       "  const button = Array.from(document.querySelectorAll('.btn'))"
                       "    .find((candidate) => candidate.textContent === text);"
                       "  const s = getComputedStyle(button);"
                       "  return [button.disabled, Number(s.opacity), s.cursor];"
                       "});")
        self.assertEqual(look, [[True, 0.5, "default"], [False, 1, "pointer"]])


class BoardLookTests(UserCase):

    def before_launch(self):
        self.seed([note("a", "<p>Groceries</p>", tags=["shop"])])

    def test_board_buttons_answer_the_pointer(self):
        self.wait_for_text(".board-foot", "1 note · saved only on this computer · quick capture Ctrl+Shift+N")
        for selector, text in ((".btn", "+ New note"), (".btn", "Export ▾"), (".btn", "Import ▾"),
                               (".btn", "Account"), (".btn", "About"), (".chip", "#shop"), (".mini", "Open"),
                               (".mini", "Delete")):
            with self.subTest(text):
                # The pointer first rests on the empty grid.
                self.xdotool("mousemove", "--window", self.window, "5", "395")
                resting = self.js(LOOK, selector, text)
                self.point(self.window, selector, text, click=False)
                wait_until(lambda: self.js(LOOK, selector, text) != resting, f"a change under the pointer on {text}")


class NoteLookTests(UserCase):

    def before_launch(self):
        self.seed([note("ink", "", strokes=[STROKE])])

    def test_the_trash_glyph_stands_out_from_each_note_colour(self):
        window = self.open_note_window("ink")
        measured = {}
        for colour, (label, edge) in NOTE_COLOURS.items():
            self.point(window, "button[title=Colour]")
            self.point(window, f".swatch-btn[title={label}]")
            # The pointer off the bar, whose buttons lighten under it.
            self.xdotool("mousemove", "--window", window, "5", "300")
            box = screen.element_box(self.page, "button[title='Delete note']")
            shown = lambda: screen.pixels(self.env, window, box)  # noqa: E731
            wait_until(lambda: screen.ground(shown()) == edge, f"the bar in {colour}")
            measured[colour] = round(screen.glyph_contrast(shown()), 2)
        print("🗑 contrast against the note colours:", measured)
        self.assertTrue(all(value >= 3 for value in measured.values()), measured)

    def test_an_ink_only_note_shows_no_placeholder(self):
        self.open_note_window("ink")
        self.assertEqual(self.js("return getComputedStyle(document.querySelector('.editor'), '::before').content;"),
                         "none")


if __name__ == "__main__":
    unittest.main()
