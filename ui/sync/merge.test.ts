import { describe, expect, it } from 'vitest';

import { createNote, type Note } from '../notes/model';
import { canonicalNoteJson, changeHash, cyrb53 } from './canonical';
import { conflictCopy, diffLocalNotes, mergeRemote } from './merge';
import type { MergeResult, NoteChange, SyncEntry } from './types';

const note = (html: string, updatedAt: number, fields: Partial<Note> = {}): Note =>
  createNote({ id: 'n1', html, createdAt: 1, updatedAt, ...fields });
const clean = (n: Note): SyncEntry => ({ updatedAt: n.updatedAt, deleted: false, hash: changeHash(n), dirty: false });
const dirty = (n: Note): SyncEntry => ({ ...clean(n), dirty: true });
// An entry that also records the version last known on the server.
const on = (entry: SyncEntry, server: Note | null): SyncEntry => ({ ...entry, base: server ? changeHash(server) : '' });
const synced = (n: Note): SyncEntry => on(clean(n), n);
const tombstone = (updatedAt: number, isDirty: boolean): SyncEntry => ({
  updatedAt,
  deleted: true,
  hash: '',
  dirty: isDirty,
});
const put = (n: Note): NoteChange => ({ id: n.id, updatedAt: n.updatedAt, deleted: false, note: n });
const del = (updatedAt: number): NoteChange => ({ id: 'n1', updatedAt, deleted: true });
const saved = (n: Note) => ({ kind: 'save', note: n }) as const;

describe('diffLocalNotes', () => {
  it('marks new and changed notes dirty, keeps unchanged entries, and tombstones missing ones once', () => {
    const same = note('same', 10, { id: 'same' });
    const edited = note('edited', 20, { id: 'edited' });
    const fresh = note('new', 30, { id: 'new' });
    const revived = note('back', 40, { id: 'revived' });
    const entries: Record<string, SyncEntry> = {
      same: clean(same),
      edited: synced(note('before', 5, { id: 'edited' })),
      gone: synced(note('gone', 7, { id: 'gone' })),
      oldTomb: tombstone(3, false),
      revived: tombstone(4, false),
    };
    const { entries: next, changed } = diffLocalNotes(entries, [same, edited, fresh, revived], 99);
    expect(changed).toBe(true);
    expect(next.same).toBe(entries.same);
    expect(next.edited).toEqual(on(dirty(edited), note('before', 5, { id: 'edited' })));
    expect(next.new).toEqual(dirty(fresh));
    expect(next.revived).toEqual(dirty(revived));
    expect(next.gone).toEqual(on(tombstone(99, true), note('gone', 7, { id: 'gone' })));
    expect(next.oldTomb).toBe(entries.oldTomb);
    expect(entries.edited).toEqual(synced(note('before', 5, { id: 'edited' })));
  });

  it('stamps a deletion after the version it deletes when the clock is behind that version', () => {
    const ahead = note('from a clock ahead', 500, { id: 'ahead' });
    const { entries } = diffLocalNotes({ ahead: synced(ahead) }, [], 99);
    expect(entries.ahead).toEqual(on(tombstone(501, true), ahead));
  });

  it('reports no change when every hash matches, whatever the dirty flags', () => {
    const a = note('a', 1);
    const entries = { n1: dirty(a), old: tombstone(1, true) };
    expect(diffLocalNotes(entries, [a], 50)).toEqual({ entries, changed: false });
  });
});

describe('conflictCopy', () => {
  it('names the copy by the hash of the losing version, tags it once and unpins it', () => {
    const loser = note('mine', 5, { pinned: true, tags: ['work'] });
    const copy = conflictCopy(loser);
    const id = `x${cyrb53(canonicalNoteJson(loser))}`;
    expect(copy).toEqual({ ...loser, id, tags: ['work', 'conflict'], pinned: false });
    expect(conflictCopy({ ...loser, tags: ['conflict'] }).tags).toEqual(['conflict']);
    expect(loser.tags).toEqual(['work']);
  });
});

describe('mergeRemote', () => {
  const base = note('base', 10);
  const mine = note('mine', 20);
  const theirsNewer = note('theirs', 30);
  const theirsOlder = note('theirs', 15);

  type Row = [string, SyncEntry | undefined, Note | undefined, NoteChange, MergeResult];
  it.each<Row>([
    [
      'nothing local: remote saved',
      undefined,
      undefined,
      put(theirsNewer),
      { entry: synced(theirsNewer), apply: saved(theirsNewer) },
    ],
    [
      'nothing local: remote deletion does nothing',
      undefined,
      undefined,
      del(30),
      { entry: on(tombstone(30, false), null), apply: null },
    ],
    [
      'same content: clean, nothing saved',
      dirty(mine),
      mine,
      put({ ...mine, updatedAt: 20 }),
      { entry: synced(mine), apply: null },
    ],
    [
      'both deleted',
      tombstone(40, true),
      undefined,
      del(30),
      { entry: on(tombstone(40, false), null), apply: null },
    ],
    [
      'remote newer than a clean local: saved',
      clean(base),
      base,
      put(theirsNewer),
      { entry: synced(theirsNewer), apply: saved(theirsNewer) },
    ],
    [
      'remote newer, local edited: saved, local kept as a copy',
      dirty(mine),
      mine,
      put(theirsNewer),
      { entry: synced(theirsNewer), apply: saved(theirsNewer), copy: conflictCopy(mine) },
    ],
    [
      'local newer and edited: local kept dirty, remote kept as a copy',
      dirty(mine),
      mine,
      put(theirsOlder),
      { entry: on(dirty(mine), theirsOlder), apply: null, copy: conflictCopy(theirsOlder) },
    ],
    [
      'older record than a clean local: dirty again, no copy',
      clean(mine),
      mine,
      put(theirsOlder),
      { entry: on(dirty(mine), theirsOlder), apply: null },
    ],
    [
      'newer remote deletion of an edited note: deleted without a copy',
      dirty(mine),
      mine,
      del(30),
      { entry: on(tombstone(30, false), null), apply: { kind: 'delete' } },
    ],
    [
      'older remote deletion: local kept dirty',
      clean(mine),
      mine,
      del(15),
      { entry: on(dirty(mine), null), apply: null },
    ],
    [
      'newer remote note restores a local deletion',
      tombstone(20, true),
      undefined,
      put(theirsNewer),
      { entry: synced(theirsNewer), apply: saved(theirsNewer) },
    ],
    [
      'older remote note than a local deletion: tombstone stays dirty',
      tombstone(20, false),
      undefined,
      put(theirsOlder),
      { entry: on(tombstone(20, true), theirsOlder), apply: null },
    ],
  ])('%s', (_name, entry, local, remote, expected) => {
    expect(mergeRemote(entry, local, remote)).toEqual(expected);
  });

  it('settles equal times by the greater canonical JSON, with the same copy id on both computers', () => {
    const a = note('aaa', 50);
    const b = note('bbb', 50);
    expect(canonicalNoteJson(b) > canonicalNoteJson(a)).toBe(true);
    const onA = mergeRemote(dirty(a), a, put(b));
    const onB = mergeRemote(dirty(b), b, put(a));
    expect(onA).toEqual({ entry: synced(b), apply: { kind: 'save', note: b }, copy: conflictCopy(a) });
    expect(onB).toEqual({ entry: on(dirty(b), a), apply: null, copy: conflictCopy(a) });
    expect(onA.copy?.id).toBe(onB.copy?.id);
  });

  it('keeps a losing local edit as a copy even when the remote is the version last known on the server', () => {
    // Written on a computer whose clock is ahead: the edit made here on top of it is stamped earlier.
    const ahead = note('ahead', 30);
    const edited = note('edited here', 20);
    const result = mergeRemote(on(dirty(edited), ahead), edited, put(ahead));
    expect(result).toEqual({ entry: synced(ahead), apply: saved(ahead), copy: conflictCopy(edited) });
  });

  it('a pull of the version pushed from here before a later local edit keeps the edit without a copy', () => {
    const pushed = note('v1', 10);
    const edited = note('v2', 20);
    // The local diff has already moved the entry on to the edited version; the server holds v1.
    const result = mergeRemote(on(dirty(edited), pushed), edited, put(pushed));
    expect(result).toEqual({ entry: on(dirty(edited), pushed), apply: null });
    // Another computer's earlier version is still a conflict.
    const other = note('other', 15);
    expect(mergeRemote(on(dirty(edited), pushed), edited, put(other)).copy).toEqual(conflictCopy(other));
  });
});

describe('mergeRemote with version clocks', () => {
  const here = 'here-id';
  const base = note('base', 10);
  const mine = note('mine', 20);
  const theirs = note('theirs', 30);
  const theirsBehind = note('theirs, from a clock behind', 15);
  const pushed = (entry: SyncEntry, count: number): SyncEntry => ({ ...entry, clock: { [here]: count } });
  const made = (change: NoteChange, clock: Record<string, number>): NoteChange => ({ ...change, clock });
  const pushedTombstone: SyncEntry = { ...tombstone(25, false), base: changeHash(base), clock: { [here]: 5 } };

  type Row = [string, SyncEntry, Note | undefined, NoteChange, Pick<MergeResult, 'apply' | 'copy'>];
  it.each<Row>([
    [
      'a newer remote made without this computer\'s push of the note: taken, the push kept as a copy',
      pushed(synced(mine), 3),
      mine,
      made(put(theirs), { b: 1 }),
      { apply: saved(theirs), copy: conflictCopy(mine) },
    ],
    [
      'a newer remote made on that push: taken without a copy',
      pushed(synced(mine), 3),
      mine,
      made(put(theirs), { [here]: 3, b: 1 }),
      { apply: saved(theirs) },
    ],
    [
      'a newer remote that carries no clock: taken without a copy',
      pushed(synced(mine), 3),
      mine,
      put(theirs),
      { apply: saved(theirs) },
    ],
    [
      'an older remote made without that push: the push stays, the remote kept as a copy',
      pushed(synced(mine), 3),
      mine,
      made(put(theirsBehind), { b: 1 }),
      { apply: null, copy: conflictCopy(theirsBehind) },
    ],
    [
      'a newer deletion of a note edited here since the server\'s version: deleted, the edit kept as a copy',
      on(dirty(mine), base),
      mine,
      made(del(30), { b: 1 }),
      { apply: { kind: 'delete' }, copy: conflictCopy(mine) },
    ],
    [
      'a newer deletion of a note marked for sending but not edited: deleted without a copy',
      on(dirty(base), base),
      base,
      made(del(30), { b: 1 }),
      { apply: { kind: 'delete' } },
    ],
    [
      'a newer deletion made without the edit pushed from here: deleted, the edit kept as a copy',
      pushed(synced(mine), 3),
      mine,
      made(del(30), { b: 1 }),
      { apply: { kind: 'delete' }, copy: conflictCopy(mine) },
    ],
    [
      'a newer deletion made on the edit pushed from here: deleted without a copy',
      pushed(synced(mine), 3),
      mine,
      made(del(30), { [here]: 3, b: 1 }),
      { apply: { kind: 'delete' } },
    ],
    [
      'an edit made elsewhere on the version a deletion here deleted: the deletion stays, the edit as a copy',
      { ...tombstone(25, true), base: changeHash(base) },
      undefined,
      made(put(theirsBehind), { b: 1 }),
      { apply: null, copy: conflictCopy(theirsBehind) },
    ],
    [
      'the deleted version itself coming back: the deletion stays without a copy',
      { ...tombstone(25, true), base: changeHash(base) },
      undefined,
      put(base),
      { apply: null },
    ],
    [
      'the deleted version written back over a pushed deletion: the deletion stays without a copy',
      pushedTombstone,
      undefined,
      made(put(base), { [here]: 2 }),
      { apply: null },
    ],
    [
      'a note brought back elsewhere after one deletion, against a later deletion here that never saw it: a copy',
      { ...tombstone(40, false), base: '', clock: { [here]: 2, a: 14 } },
      undefined,
      made(put(theirs), { [here]: 2, a: 14, c: 11 }),
      { apply: null, copy: conflictCopy(theirs) },
    ],
    [
      'a newer deletion that never saw the version held here, from whichever computer: deleted, the version as a copy',
      { ...synced(mine), clock: { [here]: 2, c: 11 } },
      mine,
      made(del(30), { [here]: 2, a: 14 }),
      { apply: { kind: 'delete' }, copy: conflictCopy(mine) },
    ],
  ])('%s', (_name, entry, local, remote, expected) => {
    const result = mergeRemote(entry, local, remote, here);
    expect({ apply: result.apply, copy: result.copy }).toEqual({ copy: undefined, ...expected });
  });

  it('stores the clock of the version taken, and of both versions when the local one is kept', () => {
    const taken = mergeRemote(pushed(synced(mine), 3), mine, made(put(theirs), { b: 1 }), here);
    expect(taken.entry.clock).toEqual({ b: 1 });
    const kept = mergeRemote(pushed(synced(mine), 3), mine, made(put(theirsBehind), { b: 1 }), here);
    expect(kept.entry).toMatchObject({ dirty: true, clock: { [here]: 3, b: 1 } });
  });
});
