// Several computers of one user, each with its own sync engine, note store and storage, syncing
// through real account clients against the local account service; a seeded script edits, deletes,
// creates notes and cuts sides off the network, then checks that every side ends the same and no
// edit was lost that the merge rules do not allow to be lost.
import { AccountClient } from '../../account/client';
import { OfflineError } from '../../account/errors';
import { Testbed } from '../../account/testing/accountTestbed';
import { createNote, type Note } from '../../notes/model';
import { canonicalNoteJson } from '../canonical';
import { NotesSyncEngine, type SyncAccount } from '../engine';
import { ManualClock, MemoryNotes, MemoryStorage, settle } from './engineFakes';
import { conflictCopy } from '../merge';
import type { ConvergenceFaults } from './convergenceFaults';

const PASSPHRASE = 'converge-8';

export interface ConvergenceBed {
  testbed: Testbed;
  clients: AccountClient[];
}

// One sign-in and one key derivation per computer, shared by every seed.
export async function openConvergenceBed(sides: number): Promise<ConvergenceBed> {
  const testbed = new Testbed();
  await testbed.start();
  testbed.reset();
  const clients: AccountClient[] = [];
  for (let i = 0; i < sides; i++) {
    // Each computer starts with an empty keychain; the stand-in host has one item for all.
    testbed.keychain.clear();
    const client = new AccountClient();
    await testbed.initClient(client);
    await client.signIn();
    if (i === 0) await client.setupPassphrase(PASSPHRASE);
    else await client.unlock(PASSPHRASE);
    clients.push(client);
  }
  return { testbed, clients };
}

export function closeConvergenceBed(bed: ConvergenceBed): Promise<void> {
  return bed.testbed.stop();
}

function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

interface Side {
  name: string;
  notes: MemoryNotes;
  engine: NotesSyncEngine;
  offline: boolean;
  // The time the last pass's local diff read, which a tombstone made by that diff carries.
  diffTime: number;
  readingDiffTime: boolean;
  pendingDeletes: string[];
}

// A write of the script: an edit or creation (with the version it was made on), or a deletion.
interface Write {
  id: string;
  time: number;
  json?: string;
  note?: Note;
  parent?: string;
}

export interface ConvergenceResult {
  seed: number;
  notes: number;
  copies: number;
  problems: string[];
}

let runCount = 0;

export async function runConvergenceSeed(
  bed: ConvergenceBed,
  seed: number,
  steps = 60,
  faults?: ConvergenceFaults,
): Promise<ConvergenceResult> {
  const random = mulberry32(seed);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)]!;
  // Every seed syncs under its own app id, so the records of earlier seeds stay apart.
  const appId = `quillet-converge-${seed}-${++runCount}`;
  let time = 1_000;
  const writes: Write[] = [];
  const versions = new Map<string, Write>();
  faults?.begin(appId);

  const sides: Side[] = bed.clients.map((client, index) => {
    const side = {
      name: `s${index}`,
      notes: new MemoryNotes(),
      offline: false,
      diffTime: 0,
      readingDiffTime: false,
      pendingDeletes: [] as string[],
    };
    const account: SyncAccount = {
      getState: () => client.getState(),
      subscribe: (listener) => client.subscribe(listener),
      request: (path, options) => {
        if (side.offline) return Promise.reject(new OfflineError());
        const send = () => client.request(path, options);
        return faults ? faults.request(index, random, options, send) : send();
      },
      syncContext: () => {
        const context = client.syncContext();
        return context && { ...context, appId };
      },
      vaultMismatch: (message) => client.vaultMismatch(message),
    };
    const now = () => {
      time += 1;
      if (side.readingDiffTime) {
        side.readingDiffTime = false;
        side.diffTime = time;
      }
      return time;
    };
    // Timers that never fire: the script decides when passes run.
    const storage = new MemoryStorage();
    const engine = new NotesSyncEngine({ notes: side.notes, account, storage, now, timers: new ManualClock() });
    return Object.assign(side, { engine });
  });

  // The diff is the first reader of the clock in a pass; the deletions it notices carry that time.
  const pass = async (side: Side, forced: boolean) => {
    side.readingDiffTime = true;
    await side.engine.syncNow(forced);
    for (const id of side.pendingDeletes) writes.push({ id, time: side.diffTime });
    side.pendingDeletes = [];
  };

  const write = async (side: Side, id: string, parent?: Note) => {
    time += 1;
    const html = `${side.name} ${id} @${time}`;
    const note = createNote({ id, html, createdAt: parent?.createdAt ?? time, updatedAt: time });
    const entry: Write = { id, time, json: canonicalNoteJson(note), note };
    if (parent) entry.parent = canonicalNoteJson(parent);
    writes.push(entry);
    versions.set(entry.json!, entry);
    await side.notes.save(note);
  };

  for (const side of sides) {
    side.engine.start();
    await settle(side.engine);
  }
  let created = 0;
  const faultStep = {
    random,
    sides: sides.length,
    time: () => ++time,
    online: (index: number) => !sides[index]!.offline,
    pass: (index: number, forced: boolean) => pass(sides[index]!, forced),
    create: (index: number) => write(sides[index]!, `n${seed}-${created++}`),
  };
  for (let step = 0; step < steps; step++) {
    if (faults && (await faults.step(faultStep))) continue;
    const side = pick(sides);
    const originals = [...side.notes.notes.values()].filter((note) => !note.id.startsWith('x'));
    const roll = random();
    if (roll < 0.2 || originals.length === 0) {
      await write(side, `n${seed}-${created++}`);
    } else if (roll < 0.45) {
      const note = pick(originals);
      await write(side, note.id, note);
    } else if (roll < 0.55) {
      const note = pick(originals);
      await side.notes.remove(note.id);
      side.pendingDeletes.push(note.id);
    } else if (roll < 0.65) {
      side.offline = !side.offline;
    } else {
      await pass(side, roll > 0.9);
    }
  }

  for (const side of sides) side.offline = false;
  faults?.calm();
  const problems: string[] = [];
  let snapshots: string[] = [];
  for (let round = 0; round < 6; round++) {
    for (const side of sides) await pass(side, true);
    snapshots = await Promise.all(sides.map(async (side) => snapshot(await side.notes.list())));
    const settled = sides.every((side) => side.engine.getInfo().pending === 0);
    if (settled && snapshots.every((text) => text === snapshots[0])) break;
  }
  for (const side of sides) side.engine.stop();
  faults?.end();
  for (const [index, text] of snapshots.entries()) {
    if (text !== snapshots[0]) problems.push(`${sides[index]!.name} differs from ${sides[0]!.name}`);
  }
  for (const side of sides) {
    const info = side.engine.getInfo();
    if (info.status !== 'synced' || info.pending !== 0) problems.push(`${side.name} ended ${JSON.stringify(info)}`);
    if (faults) problems.push(...faults.problems(side.name, info));
  }

  const final = new Map((await sides[0]!.notes.list()).map((note) => [note.id, canonicalNoteJson(note)]));
  problems.push(...lostWrites(writes, versions, final));
  const copies = [...final.keys()].filter((id) => id.startsWith('x')).length;
  return { seed, notes: final.size - copies, copies, problems };
}

function snapshot(notes: Note[]): string {
  return JSON.stringify(notes.map(canonicalNoteJson).sort());
}

// With unique times, each note must end as its last write (by time; a deletion counts from the
// pass that noticed it). Any earlier version must still be there as a conflict copy, unless a later
// write to the same note was a deletion (deletions never make copies) or was made on top of that
// version, i.e. the side that wrote it had seen it.
function lostWrites(writes: Write[], versions: Map<string, Write>, final: Map<string, string>): string[] {
  const problems: string[] = [];
  const byId = new Map<string, Write[]>();
  for (const entry of writes) byId.set(entry.id, [...(byId.get(entry.id) ?? []), entry]);
  const ancestors = (entry: Write): Set<string> => {
    const seen = new Set<string>();
    for (let parent = entry.parent; parent !== undefined && !seen.has(parent); parent = versions.get(parent)?.parent) {
      seen.add(parent);
    }
    return seen;
  };
  for (const [id, list] of byId) {
    const last = list.reduce((a, b) => (b.time > a.time ? b : a));
    if (last.json === undefined ? final.has(id) : final.get(id) !== last.json) {
      problems.push(`${id} does not end as its last write @${last.time}`);
    }
    for (const entry of list) {
      if (entry === last || !entry.note) continue;
      const superseded = list.some(
        (later) => later.time > entry.time && (!later.json || ancestors(later).has(entry.json!)),
      );
      if (superseded) continue;
      const copy = conflictCopy(entry.note);
      if (final.get(copy.id) !== canonicalNoteJson(copy)) problems.push(`${id} lost the write @${entry.time}`);
    }
  }
  return problems;
}
