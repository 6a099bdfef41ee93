"""The board at any width from its 520 px minimum: nothing of the header, nor a menu it opens, lies past the window's
edges, and the page never scrolls sideways."""

import unittest

import harness
from test_board import note
from user_case import UserCase, wait_until

WIDTHS = (520, 683, 960)
HEIGHT = 400

# Every element of the header and of an open menu that reaches past the page's left or right edge, and how far
# the page scrolls sideways.
OUTSIDE = """
const width = document.documentElement.clientWidth;
const outside = Array.from(document.querySelectorAll('.board-top *')).filter((e) => {
  const r = e.getBoundingClientRect();
  return r.width > 0 && (r.left < 0 || r.right > width);
}).map((e) => e.textContent || e.className);
return [outside, document.documentElement.scrollWidth - width];
"""


class HeaderWidthTests(UserCase):

    def before_launch(self):
        self.seed([note("a", "<p>Groceries</p>", tags=["shop"])])

    def test_nothing_leaves_the_window_at_520_683_and_960_px(self):
        self.wait_for_text(".board-foot", "1 note · saved only on this computer · quick capture Ctrl+Shift+N")
        for width in WIDTHS:
            with self.subTest(width=width):
                self.xdotool("windowsize", self.window, str(width), str(HEIGHT))
                wait_until(lambda: harness.window_geometry(self.env, self.window) == (width, HEIGHT), "the new size")
                wait_until(lambda: self.js("return innerWidth;") == width, "the page at the new width")
                self.assertEqual(self.js(OUTSIDE), [[], 0])
                for menu in ("Export ▾", "Import ▾"):
                    self.point(self.window, ".btn", menu)
                    wait_until(lambda: len(self.texts("[role=menu]")) == 1, f"the {menu} menu")
                    self.assertEqual(self.js(OUTSIDE), [[], 0], menu)
                    self.point(self.window, ".btn", menu)
                    wait_until(lambda: self.texts("[role=menu]") == [], f"the {menu} menu closed")


if __name__ == "__main__":
    unittest.main()
