#!/usr/bin/python3
"""First sync of 1,000 notes in the real program: computer A, holding the notes, turns on encrypted sync
(the first push); computer B, empty, unlocks with the same passphrase (the first pull, one store save per
note); then A, idle, gets a notes change that changes nothing and must send no request. Each run is made
again with 10 note windows open on B during the pull: B then starts with 10 of A's notes, the same as A's
(so the pull stores the other 990 and leaves B with the same 1,000), each in its own window.

Two computers as in the end-to-end sync tests (own display, HOME, session bus, keyring, WebDriver), the
account test build of the program, and the local account service on the build's port. Times come from the
page's own clock (Date.now()) and the notes file's modification time; each computer's requests are counted
until the service has been quiet for a while, so the next step's count holds only its own. Beside them, the
same first sync by the engine alone in Node, in the same run. Prints figures only; never judges them.
"""

import argparse
import json
import os
import random
import re
import statistics
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
E2E = os.path.join(ROOT, "tests", "e2e")

NOTE_COUNT = 1000
PASSPHRASE = "quiet harbour lantern"
LIMIT = 900  # seconds; a guard against hangs, never a measured quantity
IDLE = 3.0  # seconds of quiet before the idle check; more than the engine's 2.5 s debounce
WINDOWS = 10  # note windows open on B in the second variant
AFTER_CHANGE = 8.0  # seconds after the unchanged save: the debounced pass has long run by then

WORDS = ("harbour lantern meeting groceries plumber invoice garden ticket recipe flour butter dentist "
         "project deadline review draft call email notes weekend train station library book return "
         "birthday present paint window kitchen shelf budget rent holiday passport renew insurance").split()
TAGS = ("home", "work", "todo", "ideas", "shopping", "travel", "money", "health")
COLORS = ("sun", "peach", "rose", "mint", "sky", "lilac", "slate")

# Records, in the page, when the submit button is clicked and when each awaited state is first seen.
WATCH_SCRIPT = r"""
const cardTarget = args[0];
const marks = { submit: 0, vault: 0, synced: 0, cards: 0 };
window.__syncBench = marks;
const cards = document.getElementsByClassName('card');
document.addEventListener('click', (event) => {
  if (!marks.submit && event.target.closest && event.target.closest('.vt-account-primary')) marks.submit = Date.now();
}, true);
const check = () => {
  if (!marks.submit) return;
  const now = Date.now();
  if (!marks.vault && Array.from(document.querySelectorAll('.vt-account-note'),
                                 (e) => e.textContent).some((t) => t.includes('Encrypted sync is on.'))) {
    marks.vault = now;
  }
  const chip = document.querySelector('.sync-chip');
  if (!marks.synced && chip && chip.getAttribute('aria-label') === 'Notes sync: Synced') marks.synced = now;
  if (!marks.cards && cards.length >= cardTarget) marks.cards = now;
};
new MutationObserver(check).observe(document.body, { subtree: true, childList: true, attributes: true,
                                                      characterData: true });
"""


def setup_environment(build_dir):
    """Points the end-to-end helpers at the account test build before they are imported."""
    cache = os.path.join(build_dir, "CMakeCache.txt")
    port = None
    if os.path.exists(cache):
        with open(cache) as text:
            match = re.search(r"^QUILLET_E2E_ACCOUNT_PORT:\w+=(\d+)$", text.read(), re.MULTILINE)
            port = match and match.group(1)
    os.environ["QUILLET_ACCOUNT_EXE"] = os.path.join(build_dir, "tests", "e2e", "QuilletAccountTest")
    os.environ["QUILLET_ACCOUNT_SERVICE"] = os.path.join(ROOT, "tools", "account-service", "run")
    os.environ["QUILLET_ACCOUNT_PORT"] = port or ""
    os.environ["WEBKIT_DISABLE_DMABUF_RENDERER"] = "1"
    sys.path.insert(0, E2E)
    return port is not None and os.access(os.environ["QUILLET_ACCOUNT_EXE"], os.X_OK)


def make_notes(seed):
    """NOTE_COUNT varied notes: bodies of a few hundred characters, some checklists, ~20% inked."""
    rnd = random.Random(seed)
    base = 1_760_000_000_000
    notes = []
    for index in range(NOTE_COUNT):
        def sentence():
            return " ".join(rnd.choice(WORDS) for _ in range(rnd.randint(6, 14))).capitalize() + "."

        paragraphs = []
        while sum(len(p) for p in paragraphs) < rnd.randint(200, 600):
            paragraphs.append(sentence())
        html = f"<p><b>{rnd.choice(WORDS).capitalize()} {index}</b></p>" + "".join(f"<p>{p}</p>" for p in paragraphs)
        checklist = []
        if rnd.random() < 0.3:
            checklist = [{"id": f"c{index}x{i}", "text": sentence()[:40], "done": rnd.random() < 0.4}
                         for i in range(rnd.randint(2, 8))]
        strokes = []
        if rnd.random() < 0.2:
            for _ in range(rnd.randint(1, 3)):
                x, y = rnd.uniform(20, 280), rnd.uniform(20, 200)
                points = []
                for _ in range(rnd.randint(50, 200)):
                    x = min(300, max(0, x + rnd.uniform(-6, 6)))
                    y = min(240, max(0, y + rnd.uniform(-6, 6)))
                    points.append([round(x, 2), round(y, 2), round(rnd.uniform(0.3, 1), 2)])
                strokes.append({"color": "#1f2937", "size": rnd.choice((2, 4, 6)), "points": points})
        created = base + index * 60_000
        notes.append({
            "id": "n" + format(created, "x") + format(index, "05d"),
            "html": html,
            "checklist": checklist,
            "strokes": strokes,
            "tags": rnd.sample(TAGS, rnd.randint(0, 2)),
            "color": rnd.choice(COLORS),
            "pinned": rnd.random() < 0.05,
            "collapsed": False,
            "createdAt": created,
            "updatedAt": created + rnd.randint(0, 86_400_000),
        })
    return notes


def write_notes_file(path, notes):
    """The store's own file layout, written before the program starts."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        json.dump({"notes": notes, "version": 1}, out)


def stored_count(computer):
    """How many notes the computer's notes file holds, and the file's modification time (ms), or (0, 0)."""
    path = computer.data("notes.json")
    try:
        stamp = os.stat(path).st_mtime_ns / 1e6
        with open(path) as text:
            return len(json.load(text)["notes"]), stamp
    except (OSError, ValueError, KeyError):
        return 0, 0


def pending(computer):
    return sum(1 for e in computer.sync_state().get("entries", {}).values() if e["dirty"])


def submit_passphrase(computer, fields, button):
    """Types the passphrase into the fields, starts the page's watch, then clicks the button."""
    for label in fields:
        computer.type_into(f'input[aria-label="{label}"]', PASSPHRASE)
    computer.js(WATCH_SCRIPT, NOTE_COUNT)
    computer.click(".vt-account-primary", button)


def marks(computer):
    return computer.js("return window.__syncBench;")


def wait_quiet(service, computer):
    """Waits until the service has had no request for IDLE seconds with the computer's chip at Synced."""
    while True:
        count = len(service.control("requests"))
        time.sleep(IDLE)
        if len(service.control("requests")) == count and computer.chip() == "Notes sync: Synced":
            return


def pulled(computer):
    seen = marks(computer)
    return seen["synced"] and seen["cards"] and stored_count(computer)[0] == NOTE_COUNT


def open_windows(computer, ids):
    """Opens a note window for each id from the board, and waits until every window's page has started."""
    from harness import wait_until
    from test_note_window import read_json

    computer.js("for (const id of args[0]) await window.hostBridge.invoke('open_note_window', { id });", ids)
    wait_until(lambda: all(read_json(computer.data("layout.json"), {}).get(i, {}).get("open") is True for i in ids),
               "every note window's page", limit=LIMIT)


def one_run(seed, windows):
    """One A-push, B-pull, idle-check round with fresh computers and a fresh service, with `windows` note
    windows open on B during the pull; the figures."""
    from account_computer import SERVICE_PORT, Computer
    from account_service import AccountService
    from harness import wait_until

    case = unittest.TestCase()
    try:
        a, b = Computer(case), Computer(case)
        notes = make_notes(seed)
        write_notes_file(a.data("notes.json"), notes)
        if windows:
            write_notes_file(b.data("notes.json"), notes[:windows])
        service = AccountService(a.env, SERVICE_PORT)
        case.addCleanup(service.stop)
        for computer in (a, b):
            computer.launch()
        wait_until(lambda: len(a.texts(".card")) == NOTE_COUNT, "A's board to show every note", limit=LIMIT)
        if windows:
            open_windows(b, [note["id"] for note in notes[:windows]])

        # A: the first push.
        a.sign_in()
        before_push = len(service.control("requests"))
        submit_passphrase(a, ("Sync passphrase", "Type the sync passphrase again"), "Turn on encrypted sync")
        wait_until(lambda: marks(a)["synced"] and pending(a) == 0, "A's first push", limit=LIMIT)
        push_requests = service.control("requests")[before_push:]
        push = marks(a)
        # A pass asked for while the first one ran follows it; B starts once A is quiet.
        wait_quiet(service, a)
        push_all = service.control("requests")[before_push:]
        push_last = a.sync_state()["lastSync"]
        records = len(service.control("records", "quillet"))

        # B: the first pull.
        b.sign_in()
        b.wait_for('input[aria-label="Sync passphrase"][autocomplete="current-password"]')
        before_pull = len(service.control("requests"))
        submit_passphrase(b, ("Sync passphrase",), "Unlock sync")
        wait_until(lambda: pulled(b), "B's first pull", limit=LIMIT)
        pull_requests = service.control("requests")[before_pull:]
        pull = marks(b)
        pull_stored = stored_count(b)[1]
        wait_quiet(service, b)
        pull_all = service.control("requests")[before_pull:]
        pull_last = b.sync_state()["lastSync"]

        # A, idle: a change that changes nothing sends nothing, through the debounced pass.
        time.sleep(IDLE)
        before_idle = len(service.control("requests"))
        a.js("const notes = await window.hostBridge.invoke('list_notes');"
             "await window.hostBridge.invoke('save_note', { note: notes[0], source: 'bench' });")
        time.sleep(AFTER_CHANGE)
        idle_requests = service.control("requests")[before_idle:]
        still_synced = a.chip() == "Notes sync: Synced" and pending(a) == 0
        return {
            "push": push["synced"] - push["submit"],
            "vault": push["vault"] - push["submit"],
            "push_requests": push_requests,
            "push_all": push_all,
            "push_last": push_last - push["submit"],
            "records": records,
            "pull": max(pull["synced"], pull["cards"], pull_stored) - pull["submit"],
            "pull_synced": pull["synced"] - pull["submit"],
            "pull_cards": pull["cards"] - pull["submit"],
            "pull_stored": pull_stored - pull["submit"],
            "unlock": pull["vault"] - pull["submit"],
            "pull_requests": pull_requests,
            "pull_all": pull_all,
            "pull_last": pull_last - pull["submit"],
            "idle_requests": idle_requests,
            "idle_synced": still_synced,
        }
    finally:
        case.doCleanups()


def engine_reference(runs):
    """The same first sync by the engine alone in Node (notes in memory: no web view, no store), against
    the local account service, in this run: whether it ran and passed its own checks, and the output
    lines of ui/sync/testing/firstSync.timing.ts."""
    try:
        out = subprocess.run(["npx", "vitest", "run", "--config", "sync/testing/timing.config.ts"],
                             cwd=os.path.join(ROOT, "ui"), env={**os.environ, "SYNC_BENCH_RUNS": str(runs)},
                             capture_output=True, text=True, timeout=LIMIT, check=True).stdout
    except (OSError, subprocess.SubprocessError) as error:
        return False, [f"could not run: {error}"]
    wanted = ("first sync,", "notes as JSON", "first push:", "second computer's first pull:")
    return True, [line.strip() for line in out.splitlines() if line.strip().startswith(wanted)]


def request_key(entry):
    return f"{entry['method']} {re.sub(r'/api/records/[^/]+', '/api/records/<app>', entry['path'])} {entry['status']}"


def request_summary(log):
    counts = {}
    for entry in log:
        counts[request_key(entry)] = counts.get(request_key(entry), 0) + 1
    return ", ".join(f"{n}× {key}" for key, n in sorted(counts.items())) or "none"


def request_sequence(log):
    """The requests in order, repeats of one kind folded into a count."""
    folded = []
    for entry in log:
        if folded and folded[-1][0] == request_key(entry):
            folded[-1][1] += 1
        else:
            folded.append([request_key(entry), 1])
    return " → ".join(key if n == 1 else f"{key} ×{n}" for key, n in folded)


def seconds(values):
    values = [v / 1000 for v in values]
    if len(values) == 1:
        return f"{values[0]:.2f} s"
    return (f"median {statistics.median(values):.2f} s, min {min(values):.2f} s, max {max(values):.2f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.environ.get("QUILLET_BUILD_DIR", "build"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    if not setup_environment(build_dir):
        print(f"sync_program: no account test build in {build_dir}", file=sys.stderr)
        return 2

    load_before = os.getloadavg()
    results = []
    windowed = []
    for run in range(args.runs):
        for windows, into in ((0, results), (WINDOWS, windowed)):
            into.append(one_run(seed=run + 1, windows=windows))
            print(f"run {run + 1}, {windows} note windows on B: push {into[-1]['push'] / 1000:.2f} s, "
                  f"pull {into[-1]['pull'] / 1000:.2f} s", flush=True)
    reference_ran, reference = engine_reference(args.runs)
    load_after = os.getloadavg()

    print(f"First sync of {NOTE_COUNT} notes in the real program (QuilletAccountTest, two computers under Xvfb, "
          f"local account service), {len(results)} run(s)")
    print(f"A, submit → chip Synced, pending 0 (first push):  {seconds([r['push'] for r in results])}")
    print(f"  of which submit → vault ready (PBKDF2 + vault):  {seconds([r['vault'] for r in results])}")
    print(f"  records on the service after it:                {', '.join(str(r['records']) for r in results)}")
    print(f"  requests (run 1): {request_summary(results[0]['push_requests'])}")
    print(f"    in order: {request_sequence(results[0]['push_requests'])}")
    print(f"  submit → end of the last pass before A is quiet:  {seconds([r['push_last'] for r in results])}")
    print(f"  requests until quiet: {', '.join(str(len(r['push_all'])) for r in results)}; run 1: "
          f"{request_summary(results[0]['push_all'])}")
    print(f"B, submit → Synced + {NOTE_COUNT} stored + {NOTE_COUNT} cards (first pull): "
          f"{seconds([r['pull'] for r in results])}")
    print(f"  submit → vault unlocked:                         {seconds([r['unlock'] for r in results])}")
    print(f"  submit → chip Synced:                            {seconds([r['pull_synced'] for r in results])}")
    print(f"  submit → notes.json holds {NOTE_COUNT}:                 {seconds([r['pull_stored'] for r in results])}")
    print(f"  submit → board shows {NOTE_COUNT} cards:                {seconds([r['pull_cards'] for r in results])}")
    print(f"  requests (run 1): {request_summary(results[0]['pull_requests'])}")
    print(f"  submit → end of the last pass before B is quiet:  {seconds([r['pull_last'] for r in results])}")
    print(f"  requests until quiet: {', '.join(str(len(r['pull_all'])) for r in results)}; run 1: "
          f"{request_summary(results[0]['pull_all'])}")
    print(f"B with {WINDOWS} note windows open, first pull (Synced + {NOTE_COUNT} stored + {NOTE_COUNT} cards): "
          f"{seconds([r['pull'] for r in windowed])}; without: {seconds([r['pull'] for r in results])}")
    print(f"  submit → chip Synced:                            {seconds([r['pull_synced'] for r in windowed])}")
    print(f"  submit → notes.json holds {NOTE_COUNT}:                 {seconds([r['pull_stored'] for r in windowed])}")
    print(f"  submit → board shows {NOTE_COUNT} cards:                {seconds([r['pull_cards'] for r in windowed])}")
    print(f"A, idle, unchanged save + debounced pass: requests "
          f"{', '.join(str(len(r['idle_requests'])) for r in results)} "
          f"({request_summary([e for r in results for e in r['idle_requests']])}); "
          f"still Synced with pending 0: {all(r['idle_synced'] for r in results)}")
    print("Reference, same run: the engine alone in Node, its notes in memory, against a local account service")
    for line in reference:
        print(f"  {line}")
    print("load average before: {:.2f} {:.2f} {:.2f}; after: {:.2f} {:.2f} {:.2f}".format(*load_before, *load_after))
    return 0 if reference_ran else 1


if __name__ == "__main__":
    sys.exit(main())
