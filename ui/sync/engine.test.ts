import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { OfflineError } from '../account/errors';
import { createNote, type Note } from '../notes/model';
import { probeSyncBackend } from './backends';
import { changeHash, cyrb53, canonicalNoteJson } from './canonical';
import {
  NotesSyncEngine,
  SYNC_POLL_MS,
  SYNC_RETRY_DELAYS_MS,
  SYNC_STATE_KEY,
  emptySyncState,
  type SyncEngineDeps,
} from './engine';
import { FakeAccount, ManualClock, MemoryNotes, MemoryStorage, settle } from './testing/engineFakes';
import { BlobTooBigError, SyncHttpError, VaultMismatchError } from './errors';
import { conflictCopy } from './merge';
import { SERVER_PROBLEM_MESSAGE } from './syncFailure';
import type { BackendKind, NoteChange, PushOutcome, SyncBackend, SyncInfo, SyncPage } from './types';

vi.mock('./backends', () => ({ probeSyncBackend: vi.fn() }));

// An in-memory service that keeps the backend contract: pages after a cursor, and "stale" for a
// change older than the version it holds.
class FakeServer {
  records = new Map<string, { change: NoteChange; seq: number }>();
  seq = 0;
  kind: BackendKind = 'records';
  pageSize = 2;
  // Every pull returns everything, as the blob backend does.
  replayAll = false;
  alwaysStale = new Set<string>();
  tooLarge = new Set<string>();
  failWith: Error | null = null;
  calls: string[] = [];
  pulledFrom: string[] = [];
  pushed: NoteChange[][] = [];
  gate: Promise<void> | null = null;
  onPull: ((cursor: string) => void) | null = null;

  // Holds every push until the returned release.
  hold(): () => void {
    let open!: () => void;
    this.gate = new Promise((resolve) => (open = resolve));
    return () => {
      this.gate = null;
      open();
    };
  }

  store(change: NoteChange): void {
    this.records.set(change.id, { change: structuredClone(change), seq: ++this.seq });
  }

  probe(): SyncBackend {
    this.calls.push('probe');
    if (this.failWith) throw this.failWith;
    const kind = this.kind;
    return { kind, pull: (cursor) => this.pull(cursor), push: (changes) => this.push(changes) };
  }

  async pull(cursor: string): Promise<SyncPage> {
    this.calls.push('pull');
    this.pulledFrom.push(cursor);
    this.onPull?.(cursor);
    if (this.failWith) throw this.failWith;
    const after = this.replayAll ? 0 : Number(cursor);
    const newer = [...this.records.values()].filter((r) => r.seq > after).sort((a, b) => a.seq - b.seq);
    const page = newer.slice(0, this.pageSize);
    const last = page[page.length - 1];
    return {
      records: page.map((r) => structuredClone(r.change)),
      cursor: this.replayAll ? 'blob' : String(last ? last.seq : after),
      more: !this.replayAll && newer.length > page.length,
    };
  }

  async push(changes: NoteChange[]): Promise<PushOutcome> {
    this.calls.push('push');
    if (this.gate) await this.gate;
    if (this.failWith) throw this.failWith;
    this.pushed.push(structuredClone(changes));
    const outcome: PushOutcome = { stale: [], tooLarge: [] };
    for (const change of changes) {
      const held = this.records.get(change.id);
      if (this.tooLarge.has(change.id)) outcome.tooLarge.push(change.id);
      else if (this.alwaysStale.has(change.id) || (held && held.change.updatedAt > change.updatedAt)) {
        outcome.stale.push(change.id);
      } else this.store(change);
    }
    return outcome;
  }
}

const note = (id: string, html: string, updatedAt: number): Note => createNote({ id, html, createdAt: 1, updatedAt });

// A fresh state draws a new id of its own.
const freshState = (enabled = true) => ({ ...emptySyncState(enabled), device: expect.any(String) as string });

let server: FakeServer;
let clock: ManualClock;
let account: FakeAccount;
let notes: MemoryNotes;
let storage: MemoryStorage;
let engines: NotesSyncEngine[];

beforeEach(() => {
  server = new FakeServer();
  clock = new ManualClock();
  account = new FakeAccount();
  notes = new MemoryNotes();
  storage = new MemoryStorage();
  engines = [];
  vi.mocked(probeSyncBackend).mockImplementation(async () => server.probe());
});

afterEach(() => {
  for (const engine of engines) engine.stop();
});

function makeEngine(overrides: Partial<SyncEngineDeps> = {}): NotesSyncEngine {
  const engine = new NotesSyncEngine({ notes, account, storage, now: () => clock.now, timers: clock, ...overrides });
  engines.push(engine);
  return engine;
}

// A started engine whose first (forced) pass has ended.
async function started(): Promise<NotesSyncEngine> {
  const engine = makeEngine();
  engine.start();
  await settle(engine);
  return engine;
}

// Records the clock at the start of every pass and its forced flag.
function passLog(engine: NotesSyncEngine): { at: number; forced: boolean }[] {
  const log: { at: number; forced: boolean }[] = [];
  const original = engine.runOnce.bind(engine);
  engine.runOnce = (forced: boolean) => {
    log.push({ at: clock.now, forced });
    return original(forced);
  };
  return log;
}

function stopPoll(engine: NotesSyncEngine): void {
  clock.clearTimeout(engine.poll);
  engine.poll = null;
}

async function edit(engine: NotesSyncEngine, id: string, html: string): Promise<void> {
  await notes.save(note(id, html, clock.now));
  engine.notifyChange();
}

describe('scheduling', () => {
  it('ten edits one second apart start one pass 2.5 s after the last', async () => {
    const engine = await started();
    const log = passLog(engine);
    const t0 = clock.now;
    for (let i = 0; i < 10; i++) {
      await clock.advanceTo(t0 + i * 1000, engine);
      await edit(engine, 'a', `edit ${i}`);
    }
    await clock.advanceTo(t0 + 60_000, engine);
    expect(log).toEqual([{ at: t0 + 9000 + 2500, forced: false }]);
    expect(server.records.get('a')?.change.note?.html).toBe('edit 9');
  });

  it('edits every second for a minute pass at 30 s after the first, then 30 s after the next first edit', async () => {
    const engine = await started();
    const log = passLog(engine);
    const t0 = clock.now;
    for (let i = 0; i < 60; i++) {
      await clock.advanceTo(t0 + i * 1000, engine);
      await edit(engine, 'a', `edit ${i}`);
    }
    expect(log.map((pass) => pass.at - t0)).toEqual([30_000]);
    await clock.advanceTo(t0 + 60_000, engine);
    // The edit at 30 s came after the first pass, so the second follows at 60 s.
    expect(log.map((pass) => pass.at - t0)).toEqual([30_000, 60_000]);
  });

  it('retries after 15 s … 600 s, repeating the last, and a success resets the count', async () => {
    notes.notes.set('a', note('a', 'x', 5));
    server.failWith = new SyncHttpError(500, 'boom');
    const engine = await started();
    stopPoll(engine);
    const log = passLog(engine);
    const t0 = clock.now;
    await clock.advanceTo(t0 + 1800_000, engine);
    const gaps = log.map((pass, i) => pass.at - (i ? log[i - 1]!.at : t0));
    expect(gaps).toEqual([...SYNC_RETRY_DELAYS_MS, 600_000]);
    expect(log.every((pass) => !pass.forced)).toBe(true);
    expect(engine.getInfo()).toMatchObject({ status: 'error', message: SERVER_PROBLEM_MESSAGE });
    server.failWith = null;
    await clock.advance(600_000, engine);
    expect(engine.getInfo().status).toBe('synced');
    expect(engine.retries).toBe(0);
  });

  it('a retry pass with nothing dirty leaves "offline" showing until the online event', async () => {
    server.failWith = new OfflineError();
    const engine = await started();
    expect(engine.getInfo()).toMatchObject({
      status: 'offline',
      message: "Offline. Changes are saved here and will sync when you're back online.",
    });
    server.calls = [];
    await clock.advance(SYNC_RETRY_DELAYS_MS[0], engine);
    expect(server.calls).toEqual([]);
    expect(engine.getInfo().status).toBe('offline');
    server.failWith = null;
    await engine.online();
    expect(engine.getInfo()).toMatchObject({ status: 'synced', mode: 'records' });
    expect(engine.getInfo().message).toBeUndefined();
    expect(server.calls).toEqual(['probe', 'pull']);
  });

  it('the online event starts a pass only from "offline" or "error"', async () => {
    const engine = await started();
    const log = passLog(engine);
    await engine.online();
    expect(log).toEqual([]);
  });

  it('requests during a pass fold into one repeat with the running pass\'s forced flag', async () => {
    const engine = await started();
    const log = passLog(engine);
    const release = server.hold();
    await notes.save(note('a', 'x', 5));
    const running = engine.syncNow(false);
    await vi.waitFor(() => expect(server.calls.at(-1)).toBe('push'));
    const asked = [engine.syncNow(), engine.syncNow(), engine.syncNow(true)];
    expect(asked.every((promise) => promise === running)).toBe(true);
    release();
    await running;
    expect(log.map((pass) => pass.forced)).toEqual([false, false]);
  });

  it('"Sync now" with nothing dirty probes and pulls; a non-forced pass with nothing dirty makes no call', async () => {
    const engine = await started();
    server.calls = [];
    await engine.syncNow(false);
    expect(server.calls).toEqual([]);
    await engine.syncNow();
    expect(server.calls).toEqual(['probe', 'pull']);
  });

  it('switching off cancels a waiting debounce or retry; switching on runs a forced pass at once', async () => {
    const engine = await started();
    const log = passLog(engine);
    await edit(engine, 'a', 'x');
    expect(engine.timer).not.toBeNull();
    await engine.setEnabled(false);
    expect(engine.timer).toBeNull();
    expect(engine.getInfo()).toMatchObject({ status: 'off', enabled: false });
    await clock.advance(60_000, engine);
    expect(log).toEqual([]);
    engine.notifyChange();
    expect(engine.timer).toBeNull();
    await engine.setEnabled(true);
    expect(log).toEqual([{ at: clock.now, forced: true }]);
    expect(engine.getInfo()).toMatchObject({ status: 'synced', enabled: true, pending: 0 });
    expect(JSON.parse(storage.getItem(SYNC_STATE_KEY)!).enabled).toBe(true);
  });
});

describe('failures', () => {
  it.each<[string, Error, object, boolean]>([
    ['offline', new OfflineError(), { status: 'offline' }, true],
    [
      'blob too big',
      new BlobTooBigError(),
      {
        status: 'error',
        mode: 'limited',
        message:
          'Your notes are bigger than the sync server allows right now. They are safe on this computer; syncing needs a server update.',
      },
      false,
    ],
    [
      '413',
      new SyncHttpError(413, 'x'),
      {
        status: 'error',
        message: 'Your synced notes are over the storage limit. Delete some notes or ink to continue syncing.',
      },
      false,
    ],
    ['429', new SyncHttpError(429, 'x'), { status: 'error', message: 'Too many requests. Trying again soon.' }, true],
    ['503', new SyncHttpError(503, 'x'), { status: 'error', message: SERVER_PROBLEM_MESSAGE }, true],
    ['404', new SyncHttpError(404, 'Not here'), { status: 'error', message: 'Not here' }, true],
    ['no message', new Error(''), { status: 'error', message: 'Sync failed.' }, true],
  ])('%s', async (_name, error, info, retry) => {
    server.failWith = error;
    const engine = await started();
    expect(engine.getInfo()).toMatchObject(info);
    expect(engine.timer !== null).toBe(retry);
  });

  it('a vault mismatch drops the backend, tells the account, shows "needs-setup" and arms no retry', async () => {
    const engine = await started();
    server.failWith = new VaultMismatchError();
    account.vaultMismatch.mockRejectedValueOnce(new Error('keychain'));
    await engine.syncNow();
    const message = 'Encrypted sync was reset. Enter your sync passphrase again.';
    expect(engine.getInfo()).toMatchObject({ status: 'needs-setup', message });
    expect(account.vaultMismatch).toHaveBeenCalledWith(message);
    expect(engine.remote).toBeNull();
    expect(engine.timer).toBeNull();
  });

  it('a failing note list reaches the caller of "Sync now" and changes no status', async () => {
    const failing = makeEngine({ notes: { ...notes, list: () => Promise.reject(new Error('store down')) } });
    await expect(failing.syncNow()).rejects.toThrow('store down');
    expect(failing.getInfo().status).toBe('signed-out');
    expect(server.calls).toEqual([]);
  });

  it('a too-large note stays dirty and counted; an entry changed during the push stays dirty', async () => {
    notes.notes.set('big', note('big', 'huge', 5));
    notes.notes.set('a', note('a', 'x', 5));
    server.tooLarge.add('big');
    const release = server.hold();
    const engine = makeEngine();
    engine.start();
    await vi.waitFor(() => expect(server.calls.at(-1)).toBe('push'));
    const changed = { ...engine.state.entries.a!, hash: 'other' };
    engine.state.entries.a = changed;
    release();
    await settle(engine);
    // Still dirty, but the server is known to hold what was sent.
    const sentClock = { [engine.state.device]: 2 };
    expect(engine.state.entries.a).toEqual({ ...changed, base: changeHash(note('a', 'x', 5)), clock: sentClock });
    expect(engine.state.entries.big!.dirty).toBe(true);
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 2, tooLarge: 1 });
  });

  it('stops after three rounds when notes keep coming back stale', async () => {
    notes.notes.set('a', note('a', 'x', 5));
    server.alwaysStale.add('a');
    const engine = await started();
    // Each stale answer reads the notes again from the start before the next round.
    const round = ['pull', 'push', 'pull'];
    expect(server.calls).toEqual(['probe', ...round, ...round, ...round]);
    expect(server.pulledFrom).toEqual(['0', '0', '0', '0', '0', '0']);
    expect(engine.state.entries.a!.dirty).toBe(true);
    expect(engine.getInfo().status).toBe('synced');
  });
});

describe('merging during a pass', () => {
  it('pulls every page, applies remote notes and deletions, and pushes local ones', async () => {
    notes.notes.set('mine', note('mine', 'here', 5));
    notes.notes.set('doomed', note('doomed', 'old', 5));
    server.store({ id: 'theirs', updatedAt: 7, deleted: false, note: note('theirs', 'there', 7) });
    server.store({ id: 'other', updatedAt: 8, deleted: false, note: note('other', 'too', 8) });
    server.store({ id: 'doomed', updatedAt: 9, deleted: true });
    const engine = await started();
    expect(server.pulledFrom).toEqual(['0', '2']);
    expect([...notes.notes.keys()].sort()).toEqual(['mine', 'other', 'theirs']);
    const clock1 = { [engine.state.device]: 1 };
    expect(server.pushed).toEqual([[{ id: 'mine', updatedAt: 5, deleted: false, note: note('mine', 'here', 5), clock: clock1 }]]);
    const lastSync = clock.now;
    expect(engine.state).toMatchObject({ cursor: '3', userId: 'u1', vaultId: 'v1', mode: 'records', lastSync });
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0, lastSync: clock.now });
  });

  it('a pull of the version pushed from here before a later edit keeps the edit and makes no copy', async () => {
    server.kind = 'blob';
    server.replayAll = true;
    notes.notes.set('a', note('a', 'v1', 5));
    const engine = await started();
    expect(engine.getInfo().mode).toBe('limited');
    await notes.save(note('a', 'v2', 6));
    await engine.syncNow(false);
    expect([...notes.notes.values()].map((n) => n.html)).toEqual(['v2']);
    expect(server.records.get('a')!.change.note!.html).toBe('v2');
    expect(server.records.has(`x${cyrb53(canonicalNoteJson(note('a', 'v1', 5)))}`)).toBe(false);
    expect(engine.state.entries.a).toMatchObject({ dirty: false, hash: changeHash(note('a', 'v2', 6)) });
  });
  it.each<[string, number, string, string]>([
    ['a later edit stays and the remote survives as a copy', 12, 'typed', 'theirs'],
    ['an earlier edit gives way and survives as a copy', 7, 'theirs', 'typed'],
  ])('a note saved while the pass pulls is merged, not overwritten: %s', async (_name, time, kept, copied) => {
    notes.notes.set('a', note('a', 'v1', 5));
    const engine = await started();
    server.store({ id: 'a', updatedAt: 9, deleted: false, note: note('a', 'theirs', 9) });
    // The note window saves while the pull is under way.
    server.onPull = () => {
      server.onPull = null;
      notes.notes.set('a', note('a', 'typed', time));
    };
    await engine.syncNow();
    const version = (html: string) => note('a', html, html === 'typed' ? time : 9);
    expect(notes.notes.get('a')).toEqual(version(kept));
    expect(notes.notes.get(conflictCopy(version(copied)).id)).toEqual(conflictCopy(version(copied)));
    expect(server.records.get('a')!.change.note).toEqual(version(kept));
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
  });

  it('a note imported under a pulled id while the pass pulls is merged, not overwritten', async () => {
    const engine = await started();
    server.store({ id: 'a', updatedAt: 9, deleted: false, note: note('a', 'theirs', 9) });
    server.onPull = () => {
      server.onPull = null;
      notes.notes.set('a', note('a', 'imported', 12));
    };
    await engine.syncNow();
    expect(notes.notes.get('a')!.html).toBe('imported');
    expect(notes.notes.get(conflictCopy(note('a', 'theirs', 9)).id)!.html).toBe('theirs');
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
  });

  it('a push answered stale reads that note again though the cursor has passed it, and keeps the edit', async () => {
    // From a computer whose clock is ahead; already pulled here.
    server.store({ id: 'a', updatedAt: 100, deleted: false, note: note('a', 'ahead', 100) });
    const engine = await started();
    expect(engine.state.cursor).toBe('1');
    const mine = note('a', 'mine', 50);
    await notes.save(mine);
    await engine.syncNow(false);
    expect(notes.notes.get('a')!.html).toBe('ahead');
    const copy = conflictCopy(mine);
    expect(notes.notes.get(copy.id)).toEqual(copy);
    expect(server.records.get(copy.id)!.change.note).toEqual(copy);
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
  });

  it('a sign-out during the pull ends the pass before its push', async () => {
    notes.notes.set('a', note('a', 'mine', 5));
    server.store({ id: 'a', updatedAt: 9, deleted: false, note: note('a', 'theirs', 9) });
    server.onPull = () => account.set({ status: 'signed-out' });
    const engine = makeEngine();
    engine.start();
    await settle(engine);
    expect(server.pushed).toEqual([]);
    expect(engine.getInfo().status).toBe('signed-out');
  });

  it("a page's writes are in flight together; one that fails leaves the others stored, itself for later", async () => {
    server.pageSize = 4;
    for (const id of ['a', 'b', 'c', 'd']) server.store({ id, updatedAt: 9, deleted: false, note: note(id, id, 9) });
    let inFlight = 0;
    let most = 0;
    let diskFull = true;
    const save = async (n: Note) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      await new Promise((resolve) => setTimeout(resolve, 1));
      inFlight -= 1;
      if (diskFull && n.id === 'c') throw new Error('Disk full');
      await notes.save(n);
    };
    const engine = makeEngine({ notes: { ...notes, save } });
    engine.start();
    await settle(engine);
    expect(most).toBe(4);
    expect(engine.getInfo()).toMatchObject({ status: 'error', message: 'Disk full' });
    expect([...notes.notes.keys()].sort()).toEqual(['a', 'b', 'd']);
    expect(Object.keys(engine.state.entries).sort()).toEqual(['a', 'b', 'd']);
    expect(engine.state.cursor).toBe('0');
    diskFull = false;
    await engine.syncNow();
    expect([...notes.notes.keys()].sort()).toEqual(['a', 'b', 'c', 'd']);
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
    expect(server.pushed).toEqual([]);
  });

  it('a page holding the conflict copy that merging would make here stores it once and pushes nothing', async () => {
    const mine = note('a', 'mine', 5);
    notes.notes.set('a', mine);
    server.store({ id: conflictCopy(mine).id, updatedAt: 5, deleted: false, note: conflictCopy(mine) });
    server.store({ id: 'a', updatedAt: 9, deleted: false, note: note('a', 'theirs', 9) });
    const engine = await started();
    expect(notes.notes.get('a')!.html).toBe('theirs');
    expect(notes.notes.get(conflictCopy(mine).id)).toEqual(conflictCopy(mine));
    expect(server.pushed).toEqual([]);
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
  });

  it('a conflict copy that cannot be stored leaves the local version in place', async () => {
    notes.notes.set('a', note('a', 'mine', 5));
    server.store({ id: 'a', updatedAt: 9, deleted: false, note: note('a', 'theirs', 9) });
    let diskFull = true;
    const save = (n: Note) =>
      diskFull && n.tags.includes('conflict') ? Promise.reject(new Error('Disk full')) : notes.save(n);
    const engine = makeEngine({ notes: { ...notes, save } });
    engine.start();
    await settle(engine);
    expect(engine.getInfo()).toMatchObject({ status: 'error', message: 'Disk full' });
    expect(notes.notes.get('a')!.html).toBe('mine');
    diskFull = false;
    await engine.syncNow();
    expect(notes.notes.get('a')!.html).toBe('theirs');
    expect(notes.notes.get(conflictCopy(note('a', 'mine', 5)).id)!.html).toBe('mine');
  });
});

describe('account and persisted state', () => {
  async function syncedWithTwoNotes(): Promise<NotesSyncEngine> {
    notes.notes.set('a', note('a', 'x', 5));
    notes.notes.set('b', note('b', 'y', 6));
    server.pageSize = 10;
    return started();
  }

  // Dirty entries when the pass asks the server for everything again.
  function dirtyAtFreshPull(engine: NotesSyncEngine): number[] {
    const counts: number[] = [];
    server.onPull = (cursor) => {
      if (cursor === '0') counts.push(Object.values(engine.state.entries).filter((entry) => entry.dirty).length);
    };
    return counts;
  }

  it('signing out and in as the same user starts again from a fresh state', async () => {
    const engine = await syncedWithTwoNotes();
    const device = engine.state.device;
    account.set({ status: 'signed-out' });
    expect(engine.state).toEqual(freshState());
    expect(engine.state.device).not.toBe(device);
    expect(JSON.parse(storage.getItem(SYNC_STATE_KEY)!)).toEqual(freshState());
    expect(engine.getInfo().status).toBe('signed-out');
    const dirty = dirtyAtFreshPull(engine);
    account.set({ status: 'signed-in', displayName: 'Ada', vault: 'ready' });
    await settle(engine);
    expect(dirty).toEqual([2]);
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
  });

  // Local "b" was deleted and its tombstone pushed before the change.
  it.each<[string, () => void, number]>([
    ['another user: fresh entries for the local notes only', () => (account.context.userId = 'u2'), 1],
    ['another vault: every entry, tombstones too', () => (account.context.vaultId = 'v2'), 2],
    ['another backend kind: every entry', () => (server.kind = 'blob'), 2],
  ])('%s; the pull starts from "0"', async (_name, change, dirtyCount) => {
    const engine = await syncedWithTwoNotes();
    await notes.remove('b');
    await engine.syncNow(false);
    expect(engine.state.entries.b).toMatchObject({ deleted: true, dirty: false });
    change();
    const dirty = dirtyAtFreshPull(engine);
    await engine.syncNow();
    expect(dirty).toEqual([dirtyCount]);
    const { userId, vaultId } = account.context;
    expect(engine.state).toMatchObject({ userId, vaultId, mode: server.kind });
    expect(engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
  });

  it('the state survives a new engine; unusable stored text gives a fresh state', async () => {
    const engine = await syncedWithTwoNotes();
    const again = makeEngine();
    expect(again.state).toEqual(engine.state);
    const first = { status: 'signed-out', enabled: true, pending: 0, tooLarge: 0, lastSync: clock.now };
    expect(again.getInfo()).toEqual(first);
    expect(Object.keys(JSON.parse(storage.getItem(SYNC_STATE_KEY)!))).toEqual([
      'cursor', 'entries', 'enabled', 'device', 'pushes', 'userId', 'vaultId', 'mode', 'lastSync',
    ]);
    for (const text of ['{not json', '{"cursor":"9"}', 'null', '{"entries":null}']) {
      storage.setItem(SYNC_STATE_KEY, text);
      expect(makeEngine().state).toEqual(freshState());
    }
    storage.setItem = () => {
      throw new Error('full');
    };
    await notes.save(note('c', 'z', 7));
    await engine.syncNow();
    expect(engine.getInfo().status).toBe('synced');
  });

  it('follows the account: needs-setup, off and signed-out clear the message as stated', async () => {
    const engine = await started();
    const log = passLog(engine);
    account.set({ status: 'signed-in', vault: 'locked' });
    expect(engine.getInfo().status).toBe('needs-setup');
    await engine.setEnabled(false);
    account.set({ status: 'signed-in', vault: 'ready' });
    expect(engine.getInfo().status).toBe('off');
    expect(log).toEqual([]);
    account.set({ status: 'signing-in' });
    expect(engine.getInfo().status).toBe('signed-out');
    expect(engine.state.enabled).toBe(false);
    account.set({ status: 'signed-out' });
    expect(engine.state).toEqual(freshState(false));
    expect(clock.timers.size).toBe(1);
    engine.stop();
    expect(clock.timers.size).toBe(0);
  });

  // What the interruption published stands, whether the pass then ends well or fails.
  it.each<[string, (engine: NotesSyncEngine) => unknown, Partial<SyncInfo>, Error | null]>([
    ['sign-out', () => account.set({ status: 'signed-out' }), { status: 'signed-out' }, null],
    [
      'sign-out, then a failure',
      () => account.set({ status: 'signed-out' }),
      { status: 'signed-out' },
      new OfflineError(),
    ],
    ['switching off', (engine) => engine.setEnabled(false), { status: 'off', enabled: false }, null],
    [
      'switching off, then a failure',
      (engine) => engine.setEnabled(false),
      { status: 'off', enabled: false },
      new SyncHttpError(500, 'x'),
    ],
    ['locking the vault', () => account.set({ status: 'signed-in', vault: 'locked' }), { status: 'needs-setup' }, null],
    [
      'locking the vault, then a vault mismatch',
      () => account.set({ status: 'signed-in', vault: 'locked' }),
      { status: 'needs-setup', message: 'Encrypted sync was reset. Enter your sync passphrase again.' },
      new VaultMismatchError(),
    ],
  ])('%s during a push: only a vault mismatch replaces what it published', async (_n, interrupt, expected, failure) => {
    notes.notes.set('a', note('a', 'x', 5));
    const release = server.hold();
    const engine = makeEngine();
    engine.start();
    await vi.waitFor(() => expect(server.calls.at(-1)).toBe('push'));
    await interrupt(engine);
    server.failWith = failure;
    release();
    await settle(engine);
    expect(engine.getInfo()).toMatchObject(expected);
    expect(engine.getInfo().message).toBe(expected.message);
    expect(engine.timer).toBeNull();
    if (account.state.status === 'signed-out') expect(engine.state).toEqual(freshState());
  });

  it('a sign-out while the notes are listed ends the pass without "syncing"', async () => {
    let open!: () => void;
    const gate = new Promise<void>((resolve) => (open = resolve));
    const list = vi.fn(() => gate.then(() => notes.list()));
    const engine = makeEngine({ notes: { ...notes, list } });
    engine.start();
    await vi.waitFor(() => expect(list).toHaveBeenCalled());
    account.set({ status: 'signed-out' });
    open();
    await settle(engine);
    expect(engine.getInfo().status).toBe('signed-out');
    expect(server.calls).toEqual([]);
  });

  it('the poll runs a non-forced pass every five minutes', async () => {
    const engine = await started();
    const log = passLog(engine);
    const t0 = clock.now;
    await notes.save(note('a', 'x', 5));
    await clock.advance(2 * SYNC_POLL_MS, engine);
    expect(log).toEqual([
      { at: t0 + SYNC_POLL_MS, forced: false },
      { at: t0 + 2 * SYNC_POLL_MS, forced: false },
    ]);
    expect(server.pushed).toHaveLength(1);
  });
});
