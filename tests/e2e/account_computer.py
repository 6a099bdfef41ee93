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


class Computer:
    """Everything is ended by the test case's cleanups, the program first."""

    def __init__(self, case):
        case.assertTrue(os.access(EXE, os.X_OK), "run through ctest: the account test build is missing")
        self.case = case
        self.env = harness.Environment()
        case.addCleanup(self.env.close)
        self.session = KeyringSession(self.env)
        case.addCleanup(self.session.stop)
        self.browser = TestBrowser(self.env)
        self.driver = harness.Driver(self.env)
        case.addCleanup(self.driver.stop)
        self.page = None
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
