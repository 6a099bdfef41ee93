// First sync of 1,000 notes in records mode through the real local account service on loopback, and
// the second computer's first pull of them; then a poll with nothing dirty, which must ask nothing.
// Prints figures; only the request-free poll and the synced outcome are judged.
// Runs with: npx vitest run --config sync/testing/timing.config.ts (SYNC_BENCH_RUNS sets the run count).
import { afterAll, beforeAll, expect, it } from 'vitest';

import { AccountClient } from '../../account/client';
import type { AccountState } from '../../account/types';
import { APP_ID } from '../../account/testing/accountTestbed';
import { createAccountService } from '../../../tools/account-service/service';
import { stats } from '../../../bench/stats.mjs';
import { createNote, type InkStroke, type Note } from '../../notes/model';
import { canonicalNoteJson } from '../canonical';
import { NotesSyncEngine, SYNC_POLL_MS, type SyncAccount } from '../engine';
import { ManualClock, MemoryNotes, MemoryStorage, settle } from './engineFakes';
import { SyncTestbed } from './syncTestbed';

const NOTES = 1000;
const RUNS = Number(process.env.SYNC_BENCH_RUNS ?? 5);

const WORDS = (
  'call dentist groceries milk bread eggs project meeting notes budget review draft email garden water ' +
  'plants book flight hotel invoice pay rent gym schedule idea sketch recipe pasta tomato basil birthday ' +
  'gift mother weekend hike trail camera lens repair bike tyre'
).split(' ');

function generator(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

// Bodies of about 200 to 700 characters; a third with a checklist, a fifth with 2 to 5 strokes of 50 to 200 points.
function benchNotes(): Note[] {
  const random = generator(7);
  const int = (from: number, to: number) => from + Math.floor(random() * (to - from + 1));
  const words = (count: number) => Array.from({ length: count }, () => WORDS[int(0, WORDS.length - 1)]).join(' ');
  const round = (value: number, places: number) => Math.round(value * 10 ** places) / 10 ** places;
  const stroke = (): InkStroke => {
    let x = int(20, 300);
    let y = int(20, 300);
    return {
      color: '#1d2433',
      size: int(2, 6),
      points: Array.from({ length: int(50, 200) }, () => {
        x += random() * 6 - 3;
        y += random() * 6 - 3;
        return [round(x, 2), round(y, 2), round(0.3 + random() * 0.6, 3)];
      }),
    };
  };
  return Array.from({ length: NOTES }, (_, i) => {
    const paragraphs = Array.from({ length: int(2, 5) }, () => `<div>${words(int(5, 20))}</div>`).join('');
    const time = 1767225600000 + i * 60000;
    return createNote({
      id: `n${time.toString(36)}${i.toString(36).padStart(3, '0')}`,
      html: `<div><b>${words(int(2, 5))}</b></div>${paragraphs}`,
      checklist:
        i % 3 === 0
          ? Array.from({ length: int(2, 8) }, (_, k) => ({ id: `c${i}-${k}`, text: words(int(1, 5)), done: k % 2 > 0 }))
          : [],
      strokes: i % 5 === 0 ? Array.from({ length: int(2, 5) }, stroke) : [],
      tags: i % 2 === 0 ? [words(1)] : [],
      createdAt: time,
      updatedAt: time + int(0, 100000),
    });
  });
}

// A computer of the testbed's user: its own signed-in client, the testbed's vault key.
function engineFor(client: AccountClient, bed: SyncTestbed, notes: MemoryNotes, clock: ManualClock) {
  const ready: AccountState = { status: 'signed-in', displayName: 'Test User', vault: 'ready' };
  const account: SyncAccount = {
    getState: () => ready,
    subscribe: (listener) => {
      listener(ready);
      return () => undefined;
    },
    request: (path, options) => client.request(path, options),
    syncContext: () => bed.context,
    vaultMismatch: async () => undefined,
  };
  return new NotesSyncEngine({ notes, account, storage: new MemoryStorage(), timers: clock });
}

const bed = new SyncTestbed();
// Pages as large as the client asks for, as a real service serves them.
bed.service = createAccountService({ origins: [window.location.origin] });

beforeAll(() => bed.start());
afterAll(() => bed.stop());

// The requests logged since `from`, by method and path.
function requestsSince(from: number): Map<string, number> {
  const counts = new Map<string, number>();
  for (const entry of bed.service.controls.requests().slice(from)) {
    if (entry.method === 'OPTIONS') continue;
    const key = `${entry.method} ${entry.path}`;
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  return counts;
}

const logLength = () => bed.service.controls.requests().length;
const total = (counts: Map<string, number>) => [...counts.values()].reduce((a, b) => a + b, 0);
const describeCounts = (counts: Map<string, number>) =>
  [...counts].map(([path, count]) => `${count} × ${path}`).join(', ') || 'none';
const mib = (bytes: number) => `${(bytes / 1048576).toFixed(2)} MiB`;

async function timedSync(engine: NotesSyncEngine): Promise<[number, Map<string, number>]> {
  const from = logLength();
  const start = performance.now();
  await engine.syncNow(true);
  const elapsed = performance.now() - start;
  expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
  return [elapsed, requestsSince(from)];
}

it(`first sync of ${NOTES} notes and the second computer's first pull`, async () => {
  const notes = benchNotes();
  const expected = notes.map(canonicalNoteJson).sort();
  const first: number[] = [];
  const pull: number[] = [];
  let pushRequests = new Map<string, number>();
  let pullRequests = new Map<string, number>();
  let stored = { records: 0, json: 0, ciphertext: 0 };

  for (let run = 0; run < RUNS; run++) {
    await bed.signIn();
    const store = new MemoryNotes();
    for (const note of notes) store.notes.set(note.id, structuredClone(note));
    const clock = new ManualClock();
    const engine = engineFor(bed.client, bed, store, clock);
    const [elapsed, requests] = await timedSync(engine);
    first.push(elapsed);
    pushRequests = requests;

    const records = bed.service.controls.records(APP_ID, bed.context.userId);
    expect(records).toHaveLength(NOTES);
    stored = {
      records: records.length,
      json: records.reduce((sum, record) => sum + JSON.stringify(record).length, 0),
      ciphertext: records.reduce((sum, record) => sum + record.ct.length, 0),
    };

    // The timed poll of a computer with nothing to send.
    engine.start();
    await settle(engine);
    const idleFrom = logLength();
    const [pollDue] = [...clock.timers.values()].map((timer) => timer.due);
    await clock.advance(SYNC_POLL_MS, engine);
    // The poll re-arms itself once it has run.
    expect([...clock.timers.values()].map((timer) => timer.due)).toEqual([pollDue! + SYNC_POLL_MS]);
    engine.stop();
    const idle = requestsSince(idleFrom);
    console.log(`run ${run + 1}: poll with nothing dirty made ${total(idle)} requests (${describeCounts(idle)})`);
    expect(total(idle)).toBe(0);

    // The second computer: its own sign-in, same user and vault, no notes yet.
    bed.keychain.clear();
    const second = new AccountClient();
    await bed.initClient(second);
    await second.signIn();
    const secondStore = new MemoryNotes();
    const [pulled, secondRequests] = await timedSync(engineFor(second, bed, secondStore, new ManualClock()));
    pull.push(pulled);
    pullRequests = secondRequests;
    expect([...secondStore.notes.values()].map(canonicalNoteJson).sort()).toEqual(expected);
  }

  const body = notes.reduce((sum, note) => sum + note.html.length, 0) / NOTES;
  const inked = notes.filter((note) => note.strokes.length > 0);
  const points = inked.reduce((sum, note) => sum + note.strokes.reduce((n, s) => n + s.points.length, 0), 0);
  const plain = notes.reduce((sum, note) => sum + canonicalNoteJson(note).length, 0);
  console.log(
    `first sync, ${NOTES} notes (body ${body.toFixed(0)} characters; ${inked.length} with ink, ` +
      `${(points / inked.length).toFixed(0)} points each), records mode, local account service, ${RUNS} runs`,
  );
  console.log(
    `  notes as JSON ${mib(plain)}; stored ${stored.records} records, ${mib(stored.json)} ` +
      `(ciphertext ${mib(stored.ciphertext)})`,
  );
  console.log(`  first push: ${stats(first, 0)}`);
  console.log(`    requests: ${total(pushRequests)} (${describeCounts(pushRequests)})`);
  console.log(`  second computer's first pull: ${stats(pull, 0)}`);
  console.log(`    requests: ${total(pullRequests)} (${describeCounts(pullRequests)})`);
}, 600_000);
