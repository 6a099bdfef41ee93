"""The menu of a right-click, read as a screen reader reads it (AT-SPI): in text fields only the edit items, in their
working state; nowhere else a menu at all, so no browser Back, Forward, Stop or Reload under the user's typing."""

import subprocess
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from test_app import GUARD  # noqa: E402
from test_board import note  # noqa: E402
from user_case import UserCase, wait_until  # noqa: E402

EDIT_ITEMS = ["Cut", "Copy", "Paste", "Select All"]
PEN_ON = "return document.querySelector(args[0]).classList.contains('on');"


def shown_menu_items(app_name):
    """(name, enabled) of each item of the program's menu on screen now; None while no menu is shown."""
    desktop = Atspi.get_desktop(0)
    for app in (desktop.get_child_at_index(i) for i in range(desktop.get_child_count())):
        if app is None or app.get_name() != app_name:
            continue
        for top in (app.get_child_at_index(i) for i in range(app.get_child_count())):
            for menu in (top.get_child_at_index(i) for i in range(top.get_child_count())):
                if menu.get_role() != Atspi.Role.MENU or not menu.get_state_set().contains(Atspi.StateType.SHOWING):
                    continue
                items = (menu.get_child_at_index(i) for i in range(menu.get_child_count()))
                return [(item.get_name(), item.get_state_set().contains(Atspi.StateType.ENABLED)) for item in items
                        if item.get_role() != Atspi.Role.SEPARATOR]
    return None


class PageMenuTests(UserCase):

    def before_launch(self):
        # The program's accessibility bridge, which the harness turns off for every other suite, on a bus of this
        # session alone: without a runtime folder of its own the bus would take one path shared by every session.
        self.env.env.pop("NO_AT_BRIDGE", None)
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                        "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.UpdateActivationEnvironment",
                        f"{{'XDG_RUNTIME_DIR': '{self.env.env['XDG_RUNTIME_DIR']}'}}"],
                       check=True, capture_output=True, timeout=GUARD)
        self.seed([note("g1", "<p>Groceries</p>")])

    def right_click(self, window, selector):
        self.point(window, selector, click=False)
        self.xdotool("click", "3")

    def menu_after(self, window, outside, text_field):
        """The menu of a right-click on `text_field` that follows one on `outside`: a menu of the first would still be
        shown, or would take the second click to close itself."""
        self.right_click(window, outside)
        self.right_click(window, text_field)
        items = wait_until(lambda: shown_menu_items("Quillet"), f"the menu of {text_field}")
        self.xdotool("key", "Escape")
        wait_until(lambda: shown_menu_items("Quillet") is None, "the menu closed")
        return items

    def test_only_text_fields_have_a_menu_and_it_holds_the_edit_items(self):
        self.wait_for_text(".board-foot", "1 note · saved only on this computer · quick capture Ctrl+Shift+N")
        windows = {"board": self.window}
        pen = "button[title='Pen (draw or write by hand)']"
        # The presses first, where a right-click then shows no menu, the text field right-clicked next, and whether
        # Cut, Copy and Select All are on there: WebKit's own working state, so Cut and Copy only with a selection.
        cases = (("board background", "board", (), ".board-foot", "#search", [False, False, True]),
                 ("note body", "note", (), ".note-body", ".editor", [False, False, True]),
                 ("pen mode", "note", (pen,), ".editor", ".note-tags input", [False, False, True]),
                 ("toolbar, with the text selected", "note", (pen, ".editor"), ".note-tools", ".editor",
                  [True, True, True]))
        for case, page, presses, outside, text_field, enabled in cases:
            with self.subTest(case):
                if page not in windows:
                    windows[page] = self.open_note_window("g1")
                for selector in presses:
                    self.point(windows[page], selector)
                if pen in presses:
                    wait_until(lambda: self.js(PEN_ON, pen) == (case == "pen mode"), "the pen mode")
                if case.endswith("selected"):
                    self.keys(windows[page], "ctrl+a")
                items = self.menu_after(windows[page], outside, text_field)
                self.assertEqual([name for name, _ in items], EDIT_ITEMS)
                self.assertEqual([on for name, on in items if name != "Paste"], enabled)

if __name__ == "__main__":
    unittest.main()
