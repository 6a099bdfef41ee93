"""A page's window.open (the about dialog's fallback when the opener fails) opens no window: an address in the
opener's scope goes to the desktop's browser, any other goes nowhere. A frame inside the page is judged by its
own origin, as its calls are."""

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

    def test_a_frame_reaches_the_browser_only_from_the_app_origin_as_its_calls_do(self):
        # Each frame asks for a window three ways, with its own address, then tells the page it has.
        asks = ("const address = 'ADDRESS' + location.hash.slice(1);"
                "window.open(address, '_blank');"
                "const link = document.createElement('a'); link.href = address; link.target = '_blank';"
                "document.body.append(link); link.click();"
                "const form = document.createElement('form'); form.action = address; form.target = '_blank';"
                "document.body.append(form); form.submit();"
                "parent.postMessage('asked', '*');").replace("ADDRESS", IN_SCOPE + "/")
        self.js("const page = (name) => '<body><script>location.hash = ' + JSON.stringify(name) + ';' + args[0] +"
                "  '</scr' + 'ipt></body>';"
                "let left = 3;"
                "const asked = new Promise((resolve) => addEventListener('message', (event) => {"
                "  if (event.data === 'asked' && --left === 0) resolve(); }));"
                "const data = document.createElement('iframe');"
                "data.src = 'data:text/html,' + encodeURIComponent(page('data'));"
                "const sandboxed = document.createElement('iframe');"
                "sandboxed.sandbox = 'allow-scripts allow-popups allow-forms';"
                "sandboxed.srcdoc = page('sandboxed');"
                "const own = document.createElement('iframe');"
                "own.srcdoc = page('own');"
                "document.body.append(data, sandboxed, own);"
                "await asked;", asks)
        # The page asks after them: once its address and the own frame's have reached the browser, the others'
        # have had their turn.
        self.js("window.open(args[0], '_blank', 'noopener,noreferrer');", IN_SCOPE + "/page")
        reached = [IN_SCOPE + "/own", IN_SCOPE + "/page"]
        wait_until(lambda: set(reached) <= set(self.opened()), "the browser")
        self.assertEqual(sorted(self.opened()), reached)

if __name__ == "__main__":
    unittest.main()
