"""Signing in to the account from the board of the real program: the desktop's browser opens the local
account service's sign-in page, which sends it on to the program's loopback listener; the account secret
lands in the Secret Service and signs the program in again at its next start."""

import base64
import concurrent.futures
import hashlib
import json
import secrets
import subprocess
import unittest
import urllib.parse
import urllib.request

from account_computer import ACCOUNT_BUTTON, SERVICE_PORT, Computer
from account_service import AccountService
from harness import STARTUP_LIMIT, wait_until

SIGNED_IN_TITLE = "Signed in as Test User"
SIGNED_OUT_TITLE = "Sign in to Vantorel"
NEW_PASSPHRASE_FORM = 'input[aria-label="Type the sync passphrase again"]'
LOCKED_KEYRING = "Couldn't access platform secure storage: the default keyring is locked"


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


    def launch_answering_unlock(self, accept):
        """Starts the program, whose first look at its keychain item shows the keyring's unlock prompt, and answers
        the prompt while the start waits for it."""
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            launching = pool.submit(self.computer.launch)
            self.computer.session.answer_unlock_prompt(self.computer.session.unlock_prompt(), accept)
            launching.result(timeout=STARTUP_LIMIT)

    def test_a_keyring_locked_at_start_is_unlocked_through_its_prompt(self):
        computer = self.computer
        computer.launch()
        computer.sign_in()
        computer.quit()
        computer.session.lock()

        # Declined: signed out, as a locked keyring looked before.
        self.launch_answering_unlock(accept=False)
        self.assertEqual(computer.open_account_panel(), SIGNED_OUT_TITLE)
        self.assertEqual(computer.texts(".vt-account-note"), [])
        computer.quit()
        self.assertTrue(computer.session.locked())

        self.launch_answering_unlock(accept=True)
        computer.open_account_panel()
        computer.wait_for_text("#vt-account-title", SIGNED_IN_TITLE)
        self.assertFalse(computer.session.locked())

    def test_a_sign_in_whose_secret_the_locked_keyring_refuses_ends_its_new_session(self):
        computer = self.computer
        computer.session.lock()
        self.launch_answering_unlock(accept=False)
        self.assertEqual(computer.open_account_panel(), SIGNED_OUT_TITLE)

        computer.click(".vt-account-primary", "Sign in with a passkey…")
        computer.session.answer_unlock_prompt(computer.session.unlock_prompt(), accept=False)
        computer.wait_for_text(".vt-account-note", LOCKED_KEYRING)
        self.assertEqual(computer.text("#vt-account-title"), SIGNED_OUT_TITLE)
        [session] = self.service.control("sessions")
        self.assertTrue(session["revoked"], "the refused sign-in's session is still live on the service")

        computer.click(".vt-account-primary", "Sign in with a passkey…")
        computer.session.answer_unlock_prompt(computer.session.unlock_prompt(), accept=True)
        computer.wait_for_text("#vt-account-title", SIGNED_IN_TITLE)
        self.assertEqual(computer.account_secret()["userId"], "user-1")
        self.assertEqual([s["revoked"] for s in self.service.control("sessions")], [True, False])

    def test_unlock_refuses_a_vault_whose_iteration_count_would_stall_it(self):
        # Another computer of the same user left a vault with a count no unlock could finish.
        token = sign_in_elsewhere(self.service.origin)
        vault = {"salt": "c2FsdHNhbHRzYWx0c2FsdA", "kdf": {"name": "PBKDF2-SHA256", "iterations": 2_000_000_000},
                 "check": {"iv": "AAAAAAAAAAAAAAAA", "ct": "AAAAAAAAAAAAAAAAAAAAAA"}}
        request = urllib.request.Request(self.service.origin + "/api/vault", method="PUT",
                                         data=json.dumps(vault).encode(),
                                         headers={"authorization": f"Bearer {token}",
                                                  "content-type": "application/json"})
        with urllib.request.urlopen(request, timeout=STARTUP_LIMIT) as answer:
            self.assertEqual(answer.status, 200)

        computer = self.computer
        computer.launch()
        computer.sign_in()
        computer.type_into('input[aria-label="Sync passphrase"]', "any passphrase")
        computer.click(".vt-account-primary", "Unlock sync")
        computer.wait_for_text(".vt-account-note",
                               "The account service sent key settings that this app can't use, so sync stays locked.")
        self.assertEqual(computer.text(".vt-account-primary"), "Unlock sync")
        self.assertNotIn("vaultKey", computer.account_secret())


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


def sign_in_elsewhere(origin):
    """Signs the service's current user in as another client would (PKCE, no browser); its access token."""
    verifier = secrets.token_urlsafe(48)
    challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
    redirect_uri = "http://127.0.0.1:1/callback"
    query = urllib.parse.urlencode({"app": "quillet", "redirect_uri": redirect_uri, "state": "s",
                                    "code_challenge": challenge, "code_challenge_method": "S256", "device": "Other"})
    try:
        urllib.request.build_opener(NoRedirect).open(f"{origin}/app/authorize?{query}", timeout=STARTUP_LIMIT)
        raise AssertionError("the sign-in page did not redirect")
    except urllib.error.HTTPError as redirect:
        location = redirect.headers["location"]
    code = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(location).query))["code"]
    body = {"grant_type": "authorization_code", "code": code, "code_verifier": verifier,
            "redirect_uri": redirect_uri, "app": "quillet"}
    request = urllib.request.Request(f"{origin}/api/token", data=json.dumps(body).encode(),
                                     headers={"content-type": "application/json"})
    with urllib.request.urlopen(request, timeout=STARTUP_LIMIT) as answer:
        return json.load(answer)["access_token"]


if __name__ == "__main__":
    unittest.main()
