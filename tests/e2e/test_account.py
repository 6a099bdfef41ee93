"""Signing in to the account from the board of the real program: the desktop's browser opens the local
account service's sign-in page, which sends it on to the program's loopback listener; the account secret
lands in the Secret Service and signs the program in again at its next start."""

import subprocess
import unittest

from account_computer import Computer
from harness import wait_until


class DesktopBrowserTests(unittest.TestCase):

    def test_the_desktop_opens_web_addresses_with_the_test_browser(self):
        computer = Computer(self)
        for address in ("http://127.0.0.1:1/x", "https://127.0.0.1:1/y"):
            subprocess.run(["gio", "open", address], env=computer.env.env, check=True, capture_output=True)
        launches = wait_until(lambda: (lambda found: found if len(found) == 2 else None)(computer.browser.launches()),
                              "two browser launches")
        self.assertCountEqual([launch["opened"] for launch in launches],
                              ["http://127.0.0.1:1/x", "https://127.0.0.1:1/y"])


if __name__ == "__main__":
    unittest.main()
