"""A page's window.open (the about dialog's fallback when the opener fails) opens no window: an address in the
opener's scope goes to the desktop's browser, any other goes nowhere."""

import unittest

from desktop_session import TestBrowser
from test_app import DrivenCase, wait_until

IN_SCOPE = "http://127.0.0.1:9/publisher"
# Handled by the test browser too, so a launch would be recorded; the opener's scope leaves it out.
OUT_OF_SCOPE = "ftp://127.0.0.1/elsewhere"


class NewWindowTests(DrivenCase):

    def before_launch(self):
        self.browser = TestBrowser(self.env, schemes=("http", "https", "ftp"))

    def opened(self):
        return [launch["opened"] for launch in self.browser.launches()]

    def test_only_addresses_in_the_opener_scope_reach_the_browser(self):
        for address in (OUT_OF_SCOPE, "quillet://localhost/index.html", IN_SCOPE):
            self.js("window.open(args[0], '_blank', 'noopener,noreferrer');", address)
        wait_until(lambda: self.opened(), "the browser")
        self.assertEqual(self.opened(), [IN_SCOPE])
        self.assertEqual(len(self.page.window_handles), 1)
        self.assertEqual(self.page.current_url, "quillet://localhost/index.html")


if __name__ == "__main__":
    unittest.main()
