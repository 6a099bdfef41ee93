"""Test support: quick capture as a quick typist uses it. Ctrl+Shift+N is pressed through xdotool (real X key
events), the keys for the new note follow at once or after a pause, and notes.json, read back once each window has
handled everything typed, tells which of them the new note kept and which went into the note typed in before.

Run under dbus-run-session with Debian's /usr/bin/python3.
"""

import ctypes
import subprocess
import time
from dataclasses import dataclass

import close_trials
import harness

# Typed into a note window that has the keyboard and its note: everything typed there before it has been
# handled once it is stored.
END_KEY = "."


@dataclass
class CaptureOutcome:
    typed: int
    # Characters of the keys for the new note that it lacks.
    lost: int
    # Characters in the earlier note beyond what was typed there.
    misplaced: int
    stored: str


def active_window(environment):
    found = subprocess.run(["xdotool", "getactivewindow"], env=environment.env, capture_output=True, text=True)
    return found.stdout.strip()


def without_key_repeat(environment):
    """Turns the display's key repeat off: xdotool stalled on a busy machine between a key's press and its
    release would have the server repeat the key, which no typist meant."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XAutoRepeatOff.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(environment.env["DISPLAY"].encode())
    if not display:
        raise RuntimeError("the display could not be opened")
    x11.XAutoRepeatOff(display)
    x11.XCloseDisplay(display)


def page_has_note(session, note_id):
    """Whether the note's page has shown it: it then writes its first layout entry."""
    return close_trials.read_json(session.data("layout.json"), {}).get(note_id, {}).get("open") is True


def new_note_id(session, known):
    ids = [note["id"] for note in session.notes() if note["id"] not in known]
    return ids[0] if ids else None


def text_of(session, note_id):
    return close_trials.note_text(next((n["html"] for n in session.notes() if n["id"] == note_id), ""))


def characters_added(expected, stored):
    """Characters of `stored` beyond the longest start and end it shares with `expected`."""
    return len(stored) - (len(expected) - close_trials.characters_lost(expected, stored))


def type_end_key(session, window, note_id):
    """The end key typed into the window once it has the keyboard; returns once its note has stored it."""
    session.env.run(["xdotool", "windowactivate", "--sync", window])
    session.wait(lambda: active_window(session.env) == window, "the note window to have the keyboard")
    session.env.run(["xdotool", "type", END_KEY])
    session.wait(lambda: text_of(session, note_id).endswith(END_KEY), "the end key in its note")
    return text_of(session, note_id)[:-len(END_KEY)]


def capture_then_type(session, before, keys, pause, rollover):
    """Types `before` into the focused window, presses Ctrl+Shift+N, waits `pause` seconds and types `keys`,
    all at full speed; with `rollover` (letters only, no pause) the keys come while N is still held down, as a
    quick typist's do, and N goes up last. Returns the new note's text and the earlier note's (None without one), each read once
    its window has handled everything typed so far."""
    known = {note["id"] for note in session.notes()}
    if before:
        session.env.run(["xdotool", "type", "--delay", "0", before])
    if rollover:
        session.env.run(["xdotool", "keydown", "ctrl+shift+n", "keyup", "ctrl+shift", "key", "--delay", "0", *keys,
                         "keyup", "n"])
    else:
        session.env.run(["xdotool", "key", "ctrl+shift+n"])
        if pause:
            time.sleep(pause)
        session.env.run(["xdotool", "type", "--delay", "0", keys], timeout=session.guard)
    note_id = session.wait(lambda: new_note_id(session, known), "the captured note")
    session.wait(lambda: page_has_note(session, note_id), "the new note's page")
    window = session.wait(lambda: [w for w in harness.visible_windows(session.env, close_trials.NOTE_TITLE)
                                   if w != session.window], "the new note window")[0]
    stored = type_end_key(session, window, note_id)
    old = type_end_key(session, session.window, session.note_id) if session.window else None
    return stored, old


def run_capture_trial(program, keys, pause, rng, after_note=True, rollover=False, guard=harness.STARTUP_LIMIT):
    """One trial: with `after_note`, typing in a captured note comes first; else the board has the focus of a
    fresh start. `keys` characters follow the shortcut after `pause` seconds."""
    session = close_trials.NoteSession(program, guard=guard)
    try:
        without_key_repeat(session.env)
        before = ""
        if after_note:
            session.capture()
            before = close_trials.typed_text(20, rng)
        typed = keys if isinstance(keys, str) else close_trials.typed_text(keys, rng)
        stored, old = capture_then_type(session, before, typed, pause, rollover)
        misplaced = characters_added(session.first + before, old) if after_note else 0
        return CaptureOutcome(len(typed), close_trials.characters_lost(typed, stored), misplaced, stored)
    finally:
        session.close()
