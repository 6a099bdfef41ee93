// Several computers of one user, each with its own sync engine, note store, storage and clock (set
// off by up to hours and running fast or slow), syncing through real account clients against the
// local account service; a seeded script edits, deletes, creates notes, types in a note window left
// open (which reloads after each pass as the real one does, with unsaved typing kept) and cuts sides
// off the network, and saves edits while a pass is between its list, its pull and its apply; then checks
// that every side ends the same and no edit was lost that the merge rules do not allow to be lost.
import { AccountClient } from '../../account/client';
import { OfflineError } from '../../account/errors';
import { Testbed } from '../../account/testing/accountTestbed';
import { changeTime } from '../../notes/changeTime';
import { createNote, type Note } from '../../notes/model';
import { LocalChanges, reloadWindow } from '../../note-window/localChanges';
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
  // This computer's clock: set off from the true time and running fast or slow.
  clock: () => number;
  // The time the last pass's local diff read, which a tombstone made by that diff carries.
  diffTime: number;
  readingDiffTime: boolean;
  // Set for a pass until it has listed the notes.
  listing: boolean;
  pendingDeletes: Note[];
}

// A note window open on a computer, in front: the text it shows, typing it has not yet saved, and
// the version that typing was made on.
interface OpenWindow {
  id: string;
  shown: Note;
  changes: LocalChanges;
  base: string;
  typed: boolean;
}

// What a local save needs of a computer.
type Writer = Pick<Side, 'name' | 'notes' | 'clock'>;

// A write of the script: an edit or creation, or a deletion (no json), with the version it was made
// on (for a deletion, the version deleted) and the time it carries.
interface Write {
  id: string;
  time: number;
  json?: string;
  note?: Note;
  parent?: string;
}

const HOUR = 3_600_000;
// The largest set-off of a clock, the largest rate error, and the largest step of the true time.
const MAX_SKEW = 3 * HOUR;
const MAX_DRIFT = 0.02;
const MAX_STEP = 120_000;
// Chance of a local save at each point between a pass's list, pull and apply.
const MID_PASS_SAVE = 0.3;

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
  const start = 1_000_000_000_000;
  let time = start;
  const writes: Write[] = [];
  const versions = new Map<string, Write>();
  faults?.begin(appId);

  const write = async (side: Writer, id: string, parent?: Note) => {
    time += 1;
    const now = side.clock();
    const html = `${side.name} ${id} @${time}`;
    const updatedAt = parent ? changeTime(parent.updatedAt, now) : now;
    const note = createNote({ id, html, createdAt: parent?.createdAt ?? now, updatedAt });
    const entry: Write = { id, time: updatedAt, json: canonicalNoteJson(note), note };
    if (parent) entry.parent = canonicalNoteJson(parent);
    writes.push(entry);
    versions.set(entry.json!, entry);
    await side.notes.save(note);
  };

  // At most one note window per computer; its note is typed into there only.
  const windows = new Map<string, OpenWindow>();
  const originalsOf = (side: Writer) => [...side.notes.notes.values()].filter((note) => !note.id.startsWith('x'));
  const editableOf = (side: Writer) => originalsOf(side).filter((note) => windows.get(side.name)?.id !== note.id);
  let created = 0;
  // An edit of a note this computer holds, or a new note.
  const localSave = async (side: Writer) => {
    const originals = editableOf(side);
    if (originals.length === 0 || random() < 0.3) await write(side, `n${seed}-${created++}`);
    else {
      const note = pick(originals);
      await write(side, note.id, note);
    }
  };
  // The final passes only settle what the script left.
  let settling = false;
  let quiet = false;
  const maybeSaveMidPass = async (side: Writer) => {
    if (!settling && !quiet && random() < MID_PASS_SAVE) await localSave(side);
  };

  const sides: Side[] = bed.clients.map((client, index) => {
    const skew = Math.round((random() * 2 - 1) * MAX_SKEW);
    const rate = 1 + (random() * 2 - 1) * MAX_DRIFT;
    const side = {
      name: `s${index}`,
      notes: new MemoryNotes(),
      offline: false,
      clock: () => Math.floor(start + skew + (time - start) * rate),
      diffTime: 0,
      readingDiffTime: false,
      listing: false,
      pendingDeletes: [] as Note[],
    };
    const account: SyncAccount = {
      getState: () => client.getState(),
      subscribe: (listener) => client.subscribe(listener),
      request: async (path, options) => {
        if (side.offline) throw new OfflineError();
        const send = () => client.request(path, options);
        const answer = await (faults ? faults.request(index, random, options, send) : send());
        // A read of the notes on the server has come back and is about to be applied.
        if ((options?.method ?? 'GET') === 'GET') await maybeSaveMidPass(side);
        return answer;
      },
      syncContext: () => {
        const context = client.syncContext();
        return context && { ...context, appId };
      },
      vaultMismatch: (message) => client.vaultMismatch(message),
    };
    const now = () => {
      time += 1;
      const reading = side.clock();
      if (side.readingDiffTime) {
        side.readingDiffTime = false;
        side.diffTime = reading;
      }
      return reading;
    };
    // The pass's first list is followed by a save before anything else of the pass; the engine's
    // later reads right before a write are not (a save landing there is the store's race, not the merge's).
    const notes = {
      list: async () => {
        const listed = await side.notes.list();
        if (side.listing) {
          side.listing = false;
          await maybeSaveMidPass(side);
        }
        return listed;
      },
      save: side.notes.save,
      remove: side.notes.remove,
    };
    // Timers that never fire: the script decides when passes run.
    const storage = new MemoryStorage();
    const engine = new NotesSyncEngine({ notes, account, storage, now, timers: new ManualClock() });
    return Object.assign(side, { engine });
  });

  // The diff is the first reader of the clock in a pass; a deletion it notices is stamped after the
  // version this computer last knew, as the diff does.
  const recordWrite = (note: Note, parent: string) => {
    const entry: Write = { id: note.id, time: note.updatedAt, json: canonicalNoteJson(note), note, parent };
    writes.push(entry);
    versions.set(entry.json!, entry);
  };
  const openWindow = (side: Side) => {
    const originals = originalsOf(side);
    if (originals.length === 0) return;
    const shown = pick(originals);
    const changes = new LocalChanges();
    changes.textLoaded(shown.html);
    windows.set(side.name, { id: shown.id, shown, changes, base: canonicalNoteJson(shown), typed: false });
  };
  const typeInWindow = (side: Side, window: OpenWindow) => {
    time += 1;
    const html = `${window.shown.html} ${side.name}w@${time}`;
    window.shown = { ...window.shown, html, updatedAt: changeTime(window.shown.updatedAt, side.clock()) };
    window.changes.record(['html']);
    window.typed = true;
  };
  const saveWindow = async (side: Side, window: OpenWindow) => {
    if (!window.typed) return;
    const upTo = window.changes.saveSent(window.shown.html);
    recordWrite(window.shown, window.base);
    await side.notes.save(window.shown);
    window.changes.saveAnswered(upTo);
    window.base = canonicalNoteJson(window.shown);
    window.typed = false;
  };
  // As the window does when its computer stores a change of the note; a note gone closes it.
  const reloadOpenWindow = async (side: Side) => {
    const window = windows.get(side.name);
    const stored = window && side.notes.notes.get(window.id);
    if (!window || !stored) {
      windows.delete(side.name);
      return;
    }
    const stamp = changeTime(Math.max(stored.updatedAt, window.shown.updatedAt), side.clock());
    const { changes } = window;
    const { note, ahead, copyOf } = reloadWindow(stored, window.shown, changes, changes.answeredUpTo, stamp);
    if (copyOf) await side.notes.save(conflictCopy(copyOf));
    window.shown = note;
    // Typing kept over the reload is saved later, as made on the version it was typed on.
    if (ahead.length > 0) window.changes.record(ahead);
    else window.base = canonicalNoteJson(note);
  };
  const useWindow = async (side: Side) => {
    const window = windows.get(side.name);
    if (!window) openWindow(side);
    else if (random() < 0.6) typeInWindow(side, window);
    else if (window.typed) await saveWindow(side, window);
    else windows.delete(side.name);
  };

  const pass = async (side: Side, forced: boolean) => {
    const known = { ...side.engine.state.entries };
    side.readingDiffTime = true;
    side.listing = true;
    await side.engine.syncNow(forced);
    side.listing = false;
    await reloadOpenWindow(side);
    for (const note of side.pendingDeletes) {
      const entry = known[note.id];
      const stamp = entry && !entry.deleted ? changeTime(entry.updatedAt, side.diffTime) : side.diffTime;
      writes.push({ id: note.id, time: stamp, parent: canonicalNoteJson(note) });
    }
    side.pendingDeletes = [];
  };

  for (const side of sides) {
    side.engine.start();
    await settle(side.engine);
  }
  const faultStep = {
    random,
    sides: sides.length,
    time: () => ++time,
    online: (index: number) => !sides[index]!.offline,
    pass: (index: number, forced: boolean) => pass(sides[index]!, forced),
    create: (index: number) => write(sides[index]!, `n${seed}-${created++}`),
    edit: async (index: number, id?: string) => {
      const side = sides[index]!;
      const originals = editableOf(side);
      const note = id === undefined ? (originals.length > 0 ? pick(originals) : undefined) : side.notes.notes.get(id);
      if (!note) return null;
      await write(side, note.id, note);
      return note.id;
    },
    remove: async (index: number, id: string) => {
      const side = sides[index]!;
      const note = side.notes.notes.get(id);
      if (!note) return false;
      await side.notes.remove(id);
      side.pendingDeletes.push(note);
      return true;
    },
    clock: (index: number) => sides[index]!.clock(),
    shared: (a: number, b: number) => {
      const held = editableOf(sides[a]!).filter((note) => editableOf(sides[b]!).some((other) => other.id === note.id));
      return held.length > 0 ? pick(held).id : null;
    },
    withoutMidPassSaves: async <T>(run: () => Promise<T>): Promise<T> => {
      quiet = true;
      try {
        return await run();
      } finally {
        quiet = false;
      }
    },
  };
  for (let step = 0; step < steps; step++) {
    if (faults && (await faults.step(faultStep))) continue;
    time += Math.floor(random() * MAX_STEP);
    const side = pick(sides);
    const originals = editableOf(side);
    const roll = random();
    if (roll < 0.2 || originals.length === 0) {
      await write(side, `n${seed}-${created++}`);
    } else if (roll < 0.4) {
      const note = pick(originals);
      await write(side, note.id, note);
    } else if (roll < 0.47) {
      await useWindow(side);
    } else if (roll < 0.55) {
      const note = pick(originals);
      await side.notes.remove(note.id);
      side.pendingDeletes.push(note);
    } else if (roll < 0.65) {
      side.offline = !side.offline;
    } else {
      await pass(side, roll > 0.9);
    }
  }

  for (const side of sides) {
    side.offline = false;
    const window = windows.get(side.name);
    if (window) await saveWindow(side, window);
    windows.delete(side.name);
  }
  faults?.calm();
  settling = true;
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

// Each note must end as its last write by the time it carries (the greater canonical JSON on equal
// times, as the merge settles them; a deletion counts from the pass that noticed it), leaving out
// versions that a later write was made on top of. Any other version must still be there as a
// conflict copy, unless a later write to the same note was made on top of that version (a deletion
// too), i.e. the side that wrote it had seen it.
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
  const later = (a: Write, b: Write) => b.time > a.time || (b.time === a.time && (b.json ?? '') > (a.json ?? ''));
  for (const [id, list] of byId) {
    const built = new Set(list.flatMap((entry) => [...ancestors(entry)]));
    const heads = list.filter((entry) => entry.json === undefined || !built.has(entry.json));
    const last = heads.reduce((a, b) => (later(a, b) ? b : a));
    if (last.json === undefined ? final.has(id) : final.get(id) !== last.json) {
      problems.push(`${id} does not end as its last write @${last.time}`);
    }
    for (const entry of list) {
      if (entry === last || !entry.note || built.has(entry.json!)) continue;
      // A deletion made on this version (or on one made on it) deletes it knowingly.
      if (list.some((other) => !other.json && ancestors(other).has(entry.json!))) continue;
      const copy = conflictCopy(entry.note);
      if (final.get(copy.id) !== canonicalNoteJson(copy)) problems.push(`${id} lost the write @${entry.time}`);
    }
  }
  return problems;
}
