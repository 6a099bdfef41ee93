"""The account secret commands on a locked login keyring, under Xvfb with gnome-keyring on a private session
bus: the keyring's own unlock prompt (gcr-prompter) comes first and is answered through the keyboard."""

import json
import os
import subprocess
import unittest

import harness
from desktop_session import KeyringSession

PROBE = os.environ.get("SECRET_COMMAND_PROBE", "")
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
            prompt = self.session.unlock_prompt(unless=lambda: probe.poll() is not None)
            if prompt is None:
                self.fail(f"answered without an unlock prompt: {probe.stdout.read().strip()}")
            self.session.answer_unlock_prompt(prompt, accept=answer == "unlock")
        out, _ = probe.communicate(timeout=harness.STARTUP_LIMIT)
        kind, _, text = out.strip().partition(" ")
        return kind, json.loads(text) if kind == "json" else text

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
                self.session.lock()
                self.assertEqual(self.command(name, answer, **args), reply)
        # Unlocked by the last accepted prompt: no prompt now.
        self.assertFalse(self.session.locked())
        self.assertEqual(self.command("vt_account_get_secret"), ("json", "second"))
        self.assertEqual(self.session.lookup_secret(**ITEM), "second")


if __name__ == "__main__":
    unittest.main()
