"""What a page sends that the host must refuse, or keep exactly: the real executable's board page calling the
ipc scheme through the bridge and through fetch with bodies the bridge would never make."""

import unittest

import harness
from test_app import DrivenCase, wait_until

REFUSED = "try { await hostBridge.invoke(args[0], args[1]); return null; } catch (e) { return e; }"
# A body as it stands, answered with the status and the reply's text.
POST = ("const reply = await fetch('ipc://localhost/' + args[0],"
        "  {method: 'POST', headers: {'Content-Type': 'application/json'}, body: args[1]});"
        "return [reply.status, await reply.text()];")


def invalid_args(command, key, reason):
    return f"invalid args `{key}` for command `{command}`: {reason}"


class PageInputTests(DrivenCase):

    def refused(self, command, args):
        return self.js(REFUSED, command, args)

    def post(self, command, body):
        return self.js(POST, command, body)

    def stored_ids(self):
        return [note["id"] for note in self.js("return await hostBridge.invoke('list_notes');")]

    def test_text_no_page_can_be_told_about_is_refused_and_every_event_sent_arrives(self):
        self.js("window.__got = [];"
                "for (const name of ['probe', 'notes-changed'])"
                "  await hostBridge.listen(name, (e) => window.__got.push([e.event, e.payload]));")
        not_utf8 = "text that is not valid UTF-8"
        # Made in the page: JSON.stringify in the bridge sends a lone surrogate as its escape.
        cases = (
            ("save_note", "{note: {id: 'lone'}, source: '\\udc00'}", invalid_args("save_note", "source", not_utf8)),
            ("plugin:event|emit", "{event: 'probe', payload: {t: 'a\\udc00'}}",
             invalid_args("plugin:event|emit", "payload", not_utf8)),
            ("plugin:event|emit", "{event: 'probe\\udc00', payload: 1}",
             invalid_args("plugin:event|emit", "event", not_utf8)),
            ("plugin:event|emit_to", "{target: 'main', event: 'probe', payload: ['\\udc00']}",
             invalid_args("plugin:event|emit_to", "payload", not_utf8)),
        )
        for command, args, refusal in cases:
            with self.subTest(command=command, args=args):
                self.assertEqual(self.js(REFUSED.replace("args[1]", args), command), refusal)
        self.assertEqual(self.stored_ids(), [])

        self.assertIsNone(self.refused("plugin:event|emit", {"event": "probe", "payload": "after"}))
        self.assertIsNone(self.refused("save_note", {"note": {"id": "kept"}, "source": "s\u00e9"}))
        wait_until(lambda: len(self.js("return window.__got;")) == 2, "both events")
        self.assertEqual(self.js("return window.__got;"), [["probe", "after"], ["notes-changed", "s\u00e9"]])

    def test_a_body_with_anything_after_its_json_value_runs_no_command(self):
        self.assertIsNone(self.refused("save_note", {"note": {"id": "nul-tail"}}))
        for tail in ("\u0000garbage", "\u0000", " {}"):
            with self.subTest(tail=tail):
                self.assertEqual(self.post("delete_note", '{"id":"nul-tail"}' + tail),
                                 [400, '"the request body is not valid JSON"'])
        self.assertEqual(self.stored_ids(), ["nul-tail"])
        self.assertEqual(self.post("delete_note", '{"id":"nul-tail"}\n'), [200, "null"])
        self.assertEqual(self.stored_ids(), [])

    def test_integers_too_wide_for_64_bits_are_stored_digit_for_digit(self):
        numbers = "[100000000000000000000,18446744073709552000,-9223372036854775809,2.5]"
        self.assertEqual(self.post("save_note", '{"note":{"id":"wide","v":' + numbers + "}}"), [200, "null"])
        self.assertEqual(self.post("list_notes", "{}"), [200, '[{"id":"wide","v":' + numbers + "}]"])
        with open(self.env.path("data", "com.quillet.app", "notes.json")) as notes:
            stored = notes.read()
        for number in ("100000000000000000000,", "18446744073709552000,", "-9223372036854775809,"):
            self.assertIn(number, stored)
        # The bridge sends what JSON.stringify makes of 1e20 and 2 ** 64: the same digits.
        self.js("await hostBridge.invoke('set_layout_entry', {id: 'wide', entry: [1e20, 2 ** 64]});")
        self.assertEqual(self.post("get_layout", "{}"), [200, '{"wide":[100000000000000000000,18446744073709552000]}'])

    def test_a_note_window_without_an_id_is_refused(self):
        self.assertEqual(self.refused("open_note_window", {"id": ""}),
                         invalid_args("open_note_window", "id", "an empty string, expected a note id"))
        self.assertEqual(harness.visible_windows(self.env, "Quillet note"), [])


if __name__ == "__main__":
    unittest.main()
