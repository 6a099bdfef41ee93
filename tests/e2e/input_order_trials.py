"""Test support: keys and clicks given at once to a note window of the real program, then the window closed
(which saves it) and notes.json read back: where each typed character landed.

The session is a driven close_trials.NoteSession, so the page can say where its elements are; the keys and
the clicks themselves come from xdotool as real X events.
"""

from collections import Counter
from dataclasses import dataclass

import close_trials
import harness
from user_case import CENTRE

# Editor and tag keys from letters of their own, so each stored character tells where it was typed.
EDITOR_LETTERS = "abcdefghijklm"
TAG_LETTERS = "nopqrstuvwxyz"

# The centre of the given characters of the editor's first text node: [x, y] in the page.
TEXT_POINT = """
const node = document.createTreeWalker(document.querySelector('.editor'), NodeFilter.SHOW_TEXT).nextNode();
const range = document.createRange();
range.setStart(node, args[0]);
range.setEnd(node, args[1]);
const r = range.getBoundingClientRect();
return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
"""


@dataclass
class Placement:
    typed: int
    misplaced: int
    lost: int
    exact: bool
    editor: str
    tags: list


def open_note(program, guard):
    """A driven session with a captured note (its editor holds close_trials.FIRST_KEY) and its page."""
    session = close_trials.NoteSession(program, driven=True, guard=guard)
    try:
        session.capture()
        harness.switch_to_note_page(session.page, session.note_id)
    except BaseException:
        session.close()
        raise
    return session


def page_point(session, body, *args):
    return session.wait(lambda: harness.run_async(session.page, body, *args), "a point in the page")


def close_and_read(session):
    """Closes the window as a window manager does; the stored editor text (after its first key) and tags."""
    close_trials.close_with_message(session)
    close_trials.window_gone(session)
    note = next(n for n in session.notes() if n["id"] == session.note_id)
    return close_trials.note_text(note.get("html"))[len(session.first):], note.get("tags", [])


def xdotool(session, *args):
    session.env.run(["xdotool", *args], timeout=session.guard)


def keys_then_click(session, rng, keys=30, after=8):
    """`keys` typed into the editor, at once a click on the tag field and `after` keys, then Return (which
    ends the tag field's edit); where the characters were stored."""
    editor = "".join(rng.choice(EDITOR_LETTERS) for _ in range(keys))
    tag = "".join(rng.choice(TAG_LETTERS) for _ in range(after))
    x, y = page_point(session, CENTRE, "[aria-label='Tags']", None)
    # `key`, not `type`, so the commands chain: one xdotool gives them all, at full speed.
    xdotool(session, "key", "--delay", "0", *editor, "mousemove", "--window", session.window, str(x), str(y),
            "click", "1", "key", "--delay", "0", *tag, "Return")
    stored, tags = close_and_read(session)
    in_tags = "".join(tags)
    misplaced = sum(c in TAG_LETTERS for c in stored) + sum(c in EDITOR_LETTERS for c in in_tags)
    # Typed characters stored nowhere (a key the X server repeated on a starved machine is stored twice).
    lost = sum((Counter(editor + tag) - Counter(stored + in_tags)).values())
    return Placement(len(editor) + len(tag), misplaced, lost, stored == editor and tags == [tag], stored, tags)


def keysyms(text):
    return ["space" if c == " " else c for c in text]


def click_then_end(session, line, word, added):
    """The editor holds `line`; at once the line typed over again, a click inside `word` of it, End and
    `added`: the stored text."""
    xdotool(session, "type", "--delay", "0", line)
    text = session.first + line
    session.wait(lambda: session.stored_text() == text, "the line in notes.json")
    start = text.index(word)
    x, y = page_point(session, TEXT_POINT, start + 1, start + len(word) - 1)
    xdotool(session, "key", "--delay", "0", "ctrl+a", *keysyms(text), "mousemove", "--window", session.window, str(x),
            str(y), "click", "1", "key", "End", "type", "--delay", "0", added)
    return session.first + close_and_read(session)[0]
