#!/usr/bin/python3
"""list_notes in the real program: time from the page's call until it holds the parsed answer, for
1,000 and 5,000 inked notes (about 40 KB each in notes.json), beside the same bytes served by a custom
URI scheme the way the program serves its assets (bench/scheme_reference.cpp), read the same way, in
the same run.

The program starts with no notes; each notes file is put in place once the board is up, so only the
measured calls read it. The first call reads a file another program wrote (as at start); then the page
saves one small note, and the later calls read the store's own last write (as the board does after
every save). The page's clock (performance.now()) gives the times. Run under dbus-run-session. Prints
figures only; never judges them.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import harness  # noqa: E402
from inked_notes import inked_notes, write_reply_bytes, write_store_file  # noqa: E402
from program_args import add_program_arguments, program_paths  # noqa: E402
from startup import print_table  # noqa: E402

LIMIT = 300  # seconds; a guard against hangs, never a measured quantity

# The bridge's whole call. Only the count is kept, so the split below does not run beside a heap
# holding this answer.
CALL_SCRIPT = r"""
const started = performance.now();
const listed = (await window.hostBridge.invoke('list_notes')).length;
return [performance.now() - started, listed];
"""

# The same request made by hand to split it: answer bytes, then parse.
SPLIT_SCRIPT = r"""
const started = performance.now();
const response = await fetch('ipc://localhost/list_notes', {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
const text = await response.text();
const fetched = performance.now();
const again = JSON.parse(text);
const parsed = performance.now();
return [fetched - started, parsed - fetched, text.length, again.length];
"""

SAVE_SCRIPT = """const now = Date.now();
await window.hostBridge.invoke('save_note', { note: { id: 'bench-note', html: '<p>saved</p>', createdAt: now, updatedAt: now } });"""

# The board lists the notes again after the save and draws its cards; the measured call waits for
# that to end, so it times the answer alone.
BOARD_DONE_SCRIPT = """const cards = document.getElementsByClassName('card');
if (cards.length < Math.min(args[0], 1000) || !cards[0].textContent.includes('saved')) return false;
await window.hostBridge.__settled();
return true;"""


def program_runs(executable, stores, runs):
    """For each (count, notes file): `runs` times of the bridge's call and of its two halves."""
    env = harness.Environment()
    driver = None
    page = None
    try:
        data = os.path.join(env.env["XDG_DATA_HOME"], "com.quillet.app")
        driver = harness.Driver(env)
        page = driver.session(executable, "Quillet")
        page.set_script_timeout(LIMIT)
        harness.wait_until(lambda: harness.run_async(page, "return !!window.hostBridge;"), "the board's bridge")
        results = {}
        for count, path in stores:
            os.makedirs(data, exist_ok=True)
            notes = os.path.join(data, "notes.json")
            os.replace(path, notes)
            results[count] = []
            for run in range(runs):
                if run == 1:
                    harness.run_async(page, SAVE_SCRIPT)
                    harness.wait_until(lambda: harness.run_async(page, BOARD_DONE_SCRIPT, count + 1),
                                       "the board's cards after the save", limit=LIMIT)
                expected = count + (run > 0)
                call, listed = harness.run_async(page, CALL_SCRIPT)
                if run == 0:
                    # A list remembers a file in the store's own form; a new time makes it one from
                    # elsewhere again for the split.
                    os.utime(notes, ns=(time.time_ns(), time.time_ns()))
                fetch, parse, chars, parsed = harness.run_async(page, SPLIT_SCRIPT)
                if listed != expected or parsed != expected:
                    raise RuntimeError(f"listed {listed} and {parsed} notes, expected {expected}")
                results[count].append((call, fetch, parse, chars))
                print(f"program, {count} notes, {'after a save' if run else 'file from elsewhere'}: call {call:.0f} ms "
                      f"(answer bytes {fetch:.0f} ms, parse {parse:.0f} ms, {chars / 1e6:.1f} M characters)",
                      flush=True)
        return results
    finally:
        if page is not None:
            page.quit()
        if driver is not None:
            driver.stop()
        env.close()


def reference_runs(reference, reply, runs):
    """`runs` times of the same bytes fetched from a custom scheme by a minimal window: (fetch, parse, chars)."""
    env = harness.Environment()
    try:
        out = subprocess.run([reference, reply, str(runs)], env=env.env, capture_output=True, text=True,
                             timeout=LIMIT, check=True).stdout
        lines = [line.split() for line in out.strip().splitlines()]
        return [(float(fetch), float(parse), int(chars)) for fetch, parse, chars, _ in lines]
    finally:
        env.close()


def spread(values):
    return f"{statistics.median(values):.0f} ({min(values):.0f}-{max(values):.0f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--counts", default="1000,5000")
    args = parser.parse_args()
    paths = program_paths(args, "list_notes_program", "bench/scheme_reference")
    if paths is None:
        return 2
    executable, reference = paths
    counts = [int(count) for count in args.counts.split(",")]

    with tempfile.TemporaryDirectory(prefix="quillet-list-bench-") as work:
        stores, replies = [], {}
        for count in counts:
            notes = inked_notes(count)
            store = os.path.join(work, f"notes-{count}.json")
            write_store_file(store, notes)
            replies[count] = os.path.join(work, f"reply-{count}.json")
            write_reply_bytes(replies[count], notes)
            print(f"{count} inked notes: notes.json {os.path.getsize(store) / 1e6:.1f} MB, "
                  f"answer {os.path.getsize(replies[count]) / 1e6:.1f} MB", flush=True)
            stores.append((count, store))
        program = program_runs(executable, stores, args.runs)
        references = {}
        for count in counts:
            references[count] = reference_runs(reference, replies[count], args.runs)
            for run, (fetch, parse, chars) in enumerate(references[count]):
                print(f"reference, {count} notes, run {run + 1}: bytes {fetch:.0f} ms, parse {parse:.0f} ms, "
                      f"{chars / 1e6:.1f} M characters", flush=True)

    print()
    print(f"list_notes answer reaching the page, {args.runs} runs; ms, median (min-max)")
    rows = []
    for count in counts:
        ref_fetches = [fetch for fetch, _, _ in references[count]]
        ref_parses = [parse for _, parse, _ in references[count]]
        for label, runs in (("file from elsewhere", program[count][:1]), ("after a save", program[count][1:])):
            if not runs:
                continue
            calls = [call for call, *_ in runs]
            fetches = [fetch for _, fetch, _, _ in runs]
            parses = [parse for _, _, parse, _ in runs]
            ratio = statistics.median(fetches) / max(statistics.median(ref_fetches), 1)
            rows.append([f"{count} inked notes, {label}", spread(calls), spread(fetches), spread(parses),
                         spread(ref_fetches), spread(ref_parses), f"{ratio:.2f}"])
    print_table(["", "invoke to parsed answer", "command bytes", "parse", "asset-path bytes", "parse",
                   "command/asset bytes"], rows)
    print(f"load average: {' '.join(f'{value:.1f}' for value in os.getloadavg())}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
