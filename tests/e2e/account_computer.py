"""One computer of a Quillet user for the account end-to-end tests: its own display, HOME and XDG folders,
session bus with an unlocked Secret Service, test browser, WebKitWebDriver, and the account test build of
the program (whose account service is the local one on the build's fixed port)."""

import json
import os

import harness
from desktop_session import KeyringSession, TestBrowser
from harness import wait_until
from test_note_window import read_json

EXE = os.environ.get("QUILLET_ACCOUNT_EXE", "")
SERVICE_PORT = int(os.environ.get("QUILLET_ACCOUNT_PORT", "0"))
ACCOUNT_BUTTON = 'button[title="Optional Vantorel account"]'

# Sets the page's clock off by `arguments[0]` ms: every Date.now() of the page reads the real time plus that.
SET_CLOCK = """
const offset = arguments[0];
const real = Date.__realNow || Date.now.bind(Date);
Date.__realNow = real;
Date.now = () => real() + offset;
"""

# The page's own fetch, kept once however many holds are put on it, and a request's address and method.
FETCH_HOLD = """
const fetchBefore = window.__realFetch || window.fetch.bind(window);
window.__realFetch = fetchBefore;
const requestOf = (input, init) => ({ url: String(input && input.url ? input.url : input),
                                      method: (init && init.method) || 'GET' });
"""

# Holds the next pull of records (not the probe) until `window.__releasePull()`; `window.__pullHeld`
# tells that it is held.
HOLD_NEXT_PULL = FETCH_HOLD + """
window.__pullHeld = false;
window.fetch = (input, init) => {
  const { url, method } = requestOf(input, init);
  const probe = /[?&]limit=1(&|$)/.test(url);
  if (!url.includes('/api/records/') || probe || method !== 'GET') return fetchBefore(input, init);
  window.fetch = fetchBefore;
  const answer = fetchBefore(input, init);
  window.__pullHeld = true;
  return new Promise((resolve) => { window.__releasePull = () => resolve(answer); });
};
"""

# Holds the next push (records POST, or the notes object's PUT in blob mode) before it is sent, until
# `window.__releasePush()`; `window.__pushHeld` tells that it is held.
HOLD_NEXT_PUSH = FETCH_HOLD + """
window.__pushHeld = false;
window.fetch = (input, init) => {
  const { url, method } = requestOf(input, init);
  const push = (method === 'POST' && url.includes('/api/records/')) ||
    (method === 'PUT' && url.includes('/api/settings/'));
  if (!push) return fetchBefore(input, init);
  window.fetch = fetchBefore;
  window.__pushHeld = true;
  return new Promise((resolve) => { window.__releasePush = () => resolve(fetchBefore(input, init)); });
};
"""

class Computer:
    """Everything is ended by the test case's cleanups, the program first."""

    def __init__(self, case):
        case.assertTrue(os.access(EXE, os.X_OK), "run through ctest: the account test build is missing")
        self.env = harness.Environment()
        case.addCleanup(self.env.close)
        self.session = KeyringSession(self.env)
        case.addCleanup(self.session.stop)
        self.browser = TestBrowser(self.env)
        self.driver = harness.Driver(self.env)
        case.addCleanup(self.driver.stop)
        self.page = None
        self.clock_offset = 0
        case.addCleanup(self.quit)

    def launch(self):
        self.page = self.driver.session(EXE, "Quillet")
        harness.find_window(self.env, "Quillet")
        return self.page

    def quit(self):
        """Ends the program and waits until its process is gone, so that the next launch is a first one."""
        if self.page is None:
            return
        pid = self.program_pid()
        self.page.quit()
        self.page = None
        if pid is not None:
            wait_until(lambda: not os.path.exists(f"/proc/{pid}"), "the program to end")

    def program_pid(self):
        """The program's process of this computer (its HOME tells it from another computer's), or None."""
        marker = f"HOME={self.env.env['HOME']}".encode()
        real = os.path.realpath(EXE)
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.readlink(f"/proc/{entry}/exe") == real:
                    with open(f"/proc/{entry}/environ", "rb") as environ:
                        if marker in environ.read().split(b"\0"):
                            return int(entry)
            except OSError:
                continue
        return None

    def set_clock_offset(self, offset_ms):
        """Sets this computer's clock off by `offset_ms` in the board and every note window open now;
        note windows opened later by `note_window` get it too."""
        self.clock_offset = offset_ms
        board = self.page.current_window_handle
        try:
            for handle in self.page.window_handles:
                self.page.switch_to.window(handle)
                self.page.execute_script(SET_CLOCK, offset_ms)
        finally:
            self.page.switch_to.window(board)

    def hold_next_pull(self):
        """The board's next pull of records waits, answer and all, until `release_pull`."""
        self.js(HOLD_NEXT_PULL)

    def wait_pull_held(self):
        wait_until(lambda: self.js("return window.__pullHeld === true;"), "the pull to be held")

    def release_pull(self):
        self.js("window.__pullHeld = false; window.__releasePull();")

    def hold_next_push(self):
        """The board's next push is not sent until `release_push`, as over a very slow upload."""
        self.js(HOLD_NEXT_PUSH)

    def wait_push_held(self):
        wait_until(lambda: self.js("return window.__pushHeld === true;"), "the push to be held")

    def release_push(self):
        self.js("window.__pushHeld = false; window.__releasePush();")

    def start_sync_now(self):
        """Presses "Sync now" in the account panel and returns at once; the panel stays open."""
        self.open_account_panel()
        self.click(".vt-account-primary", "Sync now")

    def wait_sync_ended(self, before):
        """Waits until a pass that ended after `before` (a lastSync value) has ended with its repeats."""
        # The button is disabled until the pass and any repeat it asked for have ended. A clock set back
        # since makes the next end earlier than the last.
        wait_until(lambda: self.sync_state().get("lastSync", 0) != before and self.js(
            "return !document.querySelector('.vt-account-primary').disabled;"), "the end of the sync pass")

    def data(self, name):
        return self.env.path("data", "com.quillet.app", name)

    def stored_notes(self):
        return read_json(self.data("notes.json"), {"notes": []})["notes"]

    def account_secret(self):
        """The account item of the Secret Service as JSON, or None; never shown in a failure message."""
        text = self.session.lookup_secret(service="com.vantorel.account", account="quillet")
        return None if text is None else json.loads(text)

    # The page, as a user sees and uses it.

    def js(self, body, *args):
        return harness.run_async(self.page, body, *args)

    def texts(self, selector):
        return harness.texts(self.page, selector)

    def text(self, selector):
        """The text of the one element matching `selector`, once there is exactly one."""
        return wait_until(lambda: (lambda found: found[0] if len(found) == 1 else None)(self.texts(selector)),
                          f"one {selector}")

    def wait_for(self, selector):
        wait_until(lambda: self.js("return document.querySelector(args[0]) !== null;", selector), selector)

    def wait_for_text(self, selector, text):
        wait_until(lambda: text in self.texts(selector), f"{selector} reading {text!r}")

    def click(self, selector, text):
        harness.click_text(self.page, selector, text)

    def type_into(self, selector, text):
        from selenium.webdriver.common.by import By

        field = wait_until(lambda: self.page.find_elements(By.CSS_SELECTOR, selector), selector)[0]
        field.send_keys(text)

    def open_account_panel(self):
        self.click(ACCOUNT_BUTTON, "Account")
        return self.text("#vt-account-title")

    def close_account_panel(self):
        self.click(".vt-account-close", "×")
        wait_until(lambda: not self.texts("#vt-account-title"), "the account panel to close")

    def sign_in(self):
        """Signs in from the account panel (left open); the sign-in page signs in the service's current user."""
        self.open_account_panel()
        self.click(".vt-account-primary", "Sign in with a passkey…")
        wait_until(lambda: any(t.startswith("Signed in as ") for t in self.texts("#vt-account-title")),
                   "the signed-in view")

    def enter_passphrase(self, passphrase, *fields, button):
        """Types the passphrase into each field named by its aria-label, submits, and waits for the result."""
        for label in fields:
            self.type_into(f'input[aria-label="{label}"]', passphrase)
        self.click(".vt-account-primary", button)
        self.wait_for_text(".vt-account-note", "Encrypted sync is on.")

    def sync_now(self):
        """Presses "Sync now" in the account panel and waits until that pass has ended."""
        before = self.sync_state().get("lastSync", 0)
        self.start_sync_now()
        self.wait_sync_ended(before)
        self.close_account_panel()

    def sync_state(self):
        """The sync engine's bookkeeping as it keeps it in the page's local storage."""
        return self.js("return JSON.parse(localStorage.getItem('quillet.sync.v1') || '{}');")

    def chip(self):
        """The sync chip's accessible label, or None while there is none."""
        return self.js("const chip = document.querySelector('.sync-chip');"
                       "return chip && chip.getAttribute('aria-label');")

    def settled_after(self, moment_ms):
        """True once a sync pass ended after `moment_ms` and left nothing to send."""
        state = self.sync_state()
        return state.get("lastSync", 0) > moment_ms and not any(e["dirty"] for e in state.get("entries", {}).values())

    # Note windows, driven with the pointer and keys of this computer's display.

    def note_window(self, note_id):
        """The X window of the note, once its page has started (it writes the note's layout entry then)."""
        wait_until(lambda: read_json(self.data("layout.json"), {}).get(note_id, {}).get("open") is True,
                   "the note window's layout entry")
        window = harness.find_window(self.env, "Quillet note")
        if self.clock_offset:
            self.set_clock_offset(self.clock_offset)
        return window

    def new_note(self):
        """Makes a note with the board's "+ New note"; its id and window."""
        self.click(".btn.primary", "+ New note")
        note_id = wait_until(lambda: (lambda notes: notes[0]["id"] if len(notes) == 1 else None)(self.stored_notes()),
                             "the new note")
        return note_id, self.note_window(note_id)

    def type_in_note(self, window, text):
        """Clicks into the note's editor, goes to the end of its text and types."""
        self.env.run(["xdotool", "mousemove", "--window", window, "60", "90", "click", "1"])
        self.env.run(["xdotool", "key", "ctrl+End"])
        self.env.run(["xdotool", "type", "--delay", "20", text])

    def delete_card(self, title):
        """Deletes the note of the board's card with that title, answering the question with OK."""
        from selenium.webdriver.common.by import By

        button = wait_until(lambda: self.page.find_elements(By.CSS_SELECTOR, f'button[aria-label="Delete “{title}”"]'),
                            f"the card {title!r}")[0]
        button.click()
        self.click(".page-dialog-buttons button", "OK")

    def open_card(self, title, note_id):
        """Double-clicks the board's card with that title: the note's window opens."""
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By

        wait_until(lambda: title in self.texts(".card h3"), f"the card {title!r}")
        card = next(e for e in self.page.find_elements(By.CSS_SELECTOR, ".card") if
                    e.find_element(By.CSS_SELECTOR, "h3").get_property("textContent") == title)
        ActionChains(self.page).double_click(card).perform()
        return self.note_window(note_id)


def wait_settled(computer, text):
    """Waits until the computer's store holds `text` and a sync pass after that change has sent it."""
    wait_until(lambda: any(text in note["html"] for note in computer.stored_notes()), f"{text!r} stored")
    # In the computer's own time, as its sync engine stamps the end of a pass.
    changed = os.stat(computer.data("notes.json")).st_mtime * 1000 + computer.clock_offset
    wait_until(lambda: computer.settled_after(changed), "the change to be sent")


def connect(passphrase, first, *others):
    """Signs every computer in with encrypted sync on (the first sets the passphrase, the others unlock with
    it), their panels closed and their chips on Synced."""
    first.sign_in()
    first.enter_passphrase(passphrase, "Sync passphrase", "Type the sync passphrase again",
                           button="Turn on encrypted sync")
    for computer in others:
        # Signed in after that, it finds the account's vault and asks for its passphrase.
        computer.sign_in()
        computer.wait_for('input[aria-label="Sync passphrase"][autocomplete="current-password"]')
        computer.enter_passphrase(passphrase, "Sync passphrase", button="Unlock sync")
    for computer in (first, *others):
        computer.close_account_panel()
        wait_until(lambda: computer.chip() == "Notes sync: Synced", "the chip to read Synced")
