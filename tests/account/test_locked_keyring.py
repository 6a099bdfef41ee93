"""The account secret commands on a locked login keyring, under Xvfb with gnome-keyring on a private session
bus: the keyring's own unlock prompt (gcr-prompter) comes first and is answered through the keyboard."""

import json
import os
import subprocess
import unittest

import harness
from desktop_session import KEYRING_PASSWORD, KeyringSession

PROBE = os.environ.get("SECRET_COMMAND_PROBE", "")
PROMPT_TITLE = "Unlock Login Keyring"
LOCKED = "Couldn't access platform secure storage: the default keyring is locked"
ITEM = {"service": "com.vantorel.account", "account": "quillet"}


class LockedKeyringTests(unittest.TestCase):

    def setUp(self):
        self.assertTrue(os.access(PROBE, os.X_OK), "set SECRET_COMMAND_PROBE to the probe program")
        self.env = harness.Environment()
        self.addCleanup(self.env.close)
        self.session = KeyringSession(self.env)
        self.addCleanup(self.session.stop)

    def command(self, name, answer=None, **args):
        """Runs the command; with `answer` ("unlock" or "decline") its unlock prompt is awaited and answered.
        The reply as (kind, JSON value or error text)."""
        probe = self.env.start([PROBE, name, json.dumps({"appId": "quillet", **args})], stdout=subprocess.PIPE,
                               text=True)
        self.addCleanup(harness.kill_group, probe)
        if answer is not None:
            harness.wait_until(lambda: probe.poll() is not None or harness.visible_windows(self.env, PROMPT_TITLE),
                               "the unlock prompt")
            if probe.poll() is not None:
                self.fail(f"answered without an unlock prompt: {probe.stdout.read().strip()}")
            prompt = harness.find_window(self.env, PROMPT_TITLE)
            self.xdotool("windowfocus", "--sync", prompt)
            if answer == "unlock":
                self.xdotool("type", "--delay", "20", KEYRING_PASSWORD)
                self.xdotool("key", "Return")
            else:
                self.xdotool("key", "Escape")
        out, _ = probe.communicate(timeout=harness.STARTUP_LIMIT)
        kind, _, text = out.strip().partition(" ")
        return kind, json.loads(text) if kind == "json" else text

    def lock(self):
        self.env.run([PROBE, "lock"], timeout=harness.STARTUP_LIMIT)

    def xdotool(self, *args):
        self.env.run(["xdotool", *args], timeout=harness.STARTUP_LIMIT)

    def test_a_locked_keyring_is_unlocked_through_its_prompt_before_the_secret_is_used(self):
        self.assertEqual(self.command("vt_account_set_secret", value="first"), ("json", None))
        cases = [
            ("vt_account_get_secret", {}, "decline", ("error", LOCKED)),
            ("vt_account_delete_secret", {}, "decline", ("error", LOCKED)),
            ("vt_account_get_secret", {}, "unlock", ("json", "first")),
            ("vt_account_set_secret", {"value": "second"}, "decline", ("error", LOCKED)),
            ("vt_account_set_secret", {"value": "second"}, "unlock", ("json", None)),
        ]
        for name, args, answer, reply in cases:
            with self.subTest(command=name, answer=answer):
                self.lock()
                self.assertEqual(self.command(name, answer, **args), reply)
        # Unlocked by the last accepted prompt: no prompt now.
        self.assertEqual(self.command("vt_account_get_secret"), ("json", "second"))
        self.assertEqual(self.session.lookup_secret(**ITEM), "second")


if __name__ == "__main__":
    unittest.main()
