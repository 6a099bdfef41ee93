"""A board with seeded notes, used as a person uses it: the pointer and the keys come from xdotool, aimed at
the page's elements, and what the page then shows is read back through WebDriver."""

import harness
from harness import wait_until
from test_board import BoardCase

# The element that has the focus, as a person would name it: its own name, else its text.
FOCUSED = "const e = document.activeElement; return e && (e.getAttribute('aria-label') || e.textContent);"

# The centre of the first element that matches args[0] and, when given, has the text args[1]; null when none.
CENTRE = """
const found = Array.from(document.querySelectorAll(args[0])).find((e) => args[1] === null || e.textContent === args[1]);
if (!found) return null;
const r = found.getBoundingClientRect();
return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
"""


# How many events of the kind args[0] the page has taken; it starts counting at the first call for that kind.
EVENTS_SEEN = """
window.eventsSeen = window.eventsSeen || {};
if (window.eventsSeen[args[0]] === undefined) {
  window.eventsSeen[args[0]] = 0;
  window.addEventListener(args[0], () => window.eventsSeen[args[0]]++, true);
}
return window.eventsSeen[args[0]];
"""


class UserCase(BoardCase):

    def xdotool(self, *args):
        self.env.run(["xdotool", *args], timeout=harness.STARTUP_LIMIT)

    def point(self, window, selector, text=None, click=True):
        """Moves the pointer onto the element in the window whose page the session shows, and clicks it."""
        x, y = wait_until(lambda: self.js(CENTRE, selector, text), f"{selector} {text or ''}")
        self.xdotool("mousemove", "--window", window, str(x), str(y), *(["click", "1"] if click else []))

    def keys(self, window, *names, wait=True):
        """Presses the keys in turn with the window holding the keyboard; unless told not to wait (a key that ends
        the page), returns once the page has handled them, so that what it shows next is their outcome."""
        before = self.keys_seen() if wait else 0
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--delay", "40", *names)
        if wait:
            wait_until(lambda: self.keys_seen() >= before + len(names), f"the page to take {' '.join(names)}")

    def keys_seen(self):
        return self.js(EVENTS_SEEN, "keydown")

    def focused(self):
        return self.js(FOCUSED)

    def open_note_window(self, note_id):
        """Opens the note's window from the board and points the session at its page; the window's X id."""
        self.js("await hostBridge.invoke('open_note_window', {id: args[0]});", note_id)
        window = harness.find_window(self.env, "Quillet note")
        harness.switch_to_note_page(self.page, note_id)
        return window
