"""Inked notes of about 40 KB each, as a heavy user's store holds them: a short body, a checklist and a
few long ink strokes. Deterministic for a given count."""

import json
import random

# Points of [x, y, pressure]: about 40 KB per note in the store's pretty text.
STROKES = 4
POINTS = 100


def inked_note(index, rnd):
    created = 1_760_000_000_000 + index * 60_000
    strokes = []
    for _ in range(STROKES):
        x, y = rnd.uniform(20, 280), rnd.uniform(20, 200)
        points = []
        for _ in range(POINTS):
            x = min(300, max(0, x + rnd.uniform(-6, 6)))
            y = min(240, max(0, y + rnd.uniform(-6, 6)))
            points.append([round(x, 2), round(y, 2), round(rnd.uniform(0.3, 1), 2)])
        strokes.append({"color": "#1f2937", "points": points, "size": rnd.choice((2, 4, 6))})
    return {
        "checklist": [{"done": i % 2 == 0, "id": f"c{index}x{i}", "text": f"Step {i} of the plan"} for i in range(3)],
        "collapsed": False,
        "color": rnd.choice(("sun", "mint", "sky", "rose")),
        "createdAt": created,
        "html": f"<p><b>Sketch {index}</b></p><p>Drawn on the train, caf\u00e9 \u00e0 c\u00f4t\u00e9.</p>",
        "id": "n" + format(created, "x") + format(index, "05d"),
        "pinned": False,
        "strokes": strokes,
        "tags": ["ink"],
        "updatedAt": created + 1_000,
    }


def inked_notes(count):
    rnd = random.Random(count)
    return [inked_note(index, rnd) for index in range(count)]


def write_store_file(path, notes):
    """notes.json in the store's own text form (pretty, members sorted), as the program leaves it."""
    with open(path, "w", encoding="utf-8") as out:
        json.dump({"notes": notes, "version": 1}, out, indent=2, sort_keys=True, ensure_ascii=False)


def write_reply_bytes(path, notes):
    """The compact answer of list_notes for the same notes: the bytes the page receives."""
    with open(path, "w", encoding="utf-8") as out:
        json.dump(notes, out, separators=(",", ":"), sort_keys=True, ensure_ascii=False)
