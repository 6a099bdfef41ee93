"""Signing in to the account from the board of the real program: the desktop's browser opens the local
account service's sign-in page, which sends it on to the program's loopback listener; the account secret
lands in the Secret Service and signs the program in again at its next start."""

import subprocess
import unittest
import urllib.parse

from account_computer import ACCOUNT_BUTTON, SERVICE_PORT, Computer
from account_service import AccountService
from harness import wait_until

SIGNED_IN_TITLE = "Signed in as Test User"
NEW_PASSPHRASE_FORM = 'input[aria-label="Type the sync passphrase again"]'


class DesktopBrowserTests(unittest.TestCase):

    def test_the_desktop_opens_web_addresses_with_the_test_browser(self):
        computer = Computer(self)
        for address in ("http://127.0.0.1:1/x", "https://127.0.0.1:1/y"):
            subprocess.run(["gio", "open", address], env=computer.env.env, check=True, capture_output=True)
        launches = wait_until(lambda: (lambda found: found if len(found) == 2 else None)(computer.browser.launches()),
                              "two browser launches")
        self.assertCountEqual([launch["opened"] for launch in launches],
                              ["http://127.0.0.1:1/x", "https://127.0.0.1:1/y"])


class SignInTests(unittest.TestCase):

    def setUp(self):
        self.computer = Computer(self)
        self.service = AccountService(self.computer.env, SERVICE_PORT)
        self.addCleanup(self.service.stop)

    def test_sign_in_through_the_browser_keeps_the_account_across_a_restart(self):
        computer = self.computer
        computer.launch()
        account = computer.text(ACCOUNT_BUTTON)
        self.assertEqual(account, "Account")
        self.assertEqual(computer.js("return document.querySelector(args[0]).className;", ACCOUNT_BUTTON), "btn ghost")
        self.assertIsNone(computer.chip())
        self.assertEqual(computer.open_account_panel(), "Sign in to Vantorel")
        self.assertIsNone(computer.account_secret())

        computer.click(".vt-account-primary", "Sign in with a passkey…")
        computer.wait_for_text("#vt-account-title", SIGNED_IN_TITLE)

        # The browser got the service's sign-in page with a PKCE request for the program's listener ...
        [launch] = computer.browser.launches()
        opened = urllib.parse.urlsplit(launch["opened"])
        self.assertEqual(f"{opened.scheme}://{opened.netloc}{opened.path}", self.service.origin + "/app/authorize")
        query = urllib.parse.parse_qsl(opened.query)
        self.assertEqual([key for key, _ in query],
                         ["app", "redirect_uri", "state", "code_challenge", "code_challenge_method", "device"])
        query = dict(query)
        self.assertEqual(query["app"], "quillet")
        self.assertRegex(query["redirect_uri"], r"^http://127\.0\.0\.1:\d+/callback$")
        self.assertEqual(query["code_challenge_method"], "S256")
        self.assertRegex(query["code_challenge"], r"^[A-Za-z0-9_-]{43}$")
        # ... was sent on to that listener with a code and the same state, and the listener answered.
        authorize, callback = launch["visits"]
        self.assertEqual(authorize["status"], 302)
        back = urllib.parse.urlsplit(callback["url"])
        self.assertEqual(f"{back.scheme}://{back.netloc}{back.path}", query["redirect_uri"])
        returned = dict(urllib.parse.parse_qsl(back.query))
        self.assertEqual(returned["state"], query["state"])
        self.assertTrue(returned["code"])
        self.assertEqual(callback["status"], 200)
        [session] = self.service.control("sessions")
        self.assertEqual((session["userId"], session["app"], session["device"]), ("user-1", "quillet", query["device"]))

        # The account secret is in the Secret Service under the family's service name and the app's id.
        secret = computer.account_secret()
        self.assertIsNotNone(secret, "no account item in the Secret Service")
        self.assertEqual(list(secret), ["refreshToken", "displayName", "userId"])
        self.assertEqual((secret["userId"], secret["displayName"]), ("user-1", "Test User"))
        # The service has no vault yet: the panel asks for a new sync passphrase.
        computer.wait_for(NEW_PASSPHRASE_FORM)

        computer.quit()
        computer.launch()
        wait_until(lambda: computer.chip() == "Notes sync: Finish sync setup", "the chip asking to finish setup")
        self.assertEqual(computer.open_account_panel(), SIGNED_IN_TITLE)
        # Signed in from the stored secret alone: a fresh access token, the vault asked for, no browser.
        computer.wait_for(NEW_PASSPHRASE_FORM)
        self.assertEqual(len(computer.browser.launches()), 1)
        tokens = [entry for entry in self.service.control("requests") if entry["path"] == "/api/token"]
        self.assertEqual([entry["status"] for entry in tokens if entry["method"] == "POST"], [200, 200])


if __name__ == "__main__":
    unittest.main()
