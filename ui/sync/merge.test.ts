import { describe, expect, it } from 'vitest';

import { createNote, type Note } from '../notes/model';
import { canonicalNoteJson, changeHash, cyrb53 } from './canonical';
import { conflictCopy, diffLocalNotes, mergeRemote } from './merge';
import type { MergeResult, NoteChange, SyncEntry } from './types';

const note = (html: string, updatedAt: number, fields: Partial<Note> = {}): Note =>
  createNote({ id: 'n1', html, createdAt: 1, updatedAt, ...fields });
const clean = (n: Note): SyncEntry => ({ updatedAt: n.updatedAt, deleted: false, hash: changeHash(n), dirty: false });
const dirty = (n: Note): SyncEntry => ({ ...clean(n), dirty: true });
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
      edited: clean(note('before', 5, { id: 'edited' })),
      gone: clean(note('gone', 7, { id: 'gone' })),
      oldTomb: tombstone(3, false),
      revived: tombstone(4, false),
    };
    const { entries: next, changed } = diffLocalNotes(entries, [same, edited, fresh, revived], 99);
    expect(changed).toBe(true);
    expect(next.same).toBe(entries.same);
    expect(next.edited).toEqual(dirty(edited));
    expect(next.new).toEqual(dirty(fresh));
    expect(next.revived).toEqual(dirty(revived));
    expect(next.gone).toEqual(tombstone(99, true));
    expect(next.oldTomb).toBe(entries.oldTomb);
    expect(entries.edited).toEqual(clean(note('before', 5, { id: 'edited' })));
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
      { entry: clean(theirsNewer), apply: saved(theirsNewer) },
    ],
    [
      'nothing local: remote deletion does nothing',
      undefined,
      undefined,
      del(30),
      { entry: tombstone(30, false), apply: null },
    ],
    [
      'same content: clean, nothing saved',
      dirty(mine),
      mine,
      put({ ...mine, updatedAt: 20 }),
      { entry: clean(mine), apply: null },
    ],
    [
      'both deleted',
      tombstone(40, true),
      undefined,
      del(30),
      { entry: tombstone(40, false), apply: null },
    ],
    [
      'remote newer than a clean local: saved',
      clean(base),
      base,
      put(theirsNewer),
      { entry: clean(theirsNewer), apply: saved(theirsNewer) },
    ],
    [
      'remote newer, local edited: saved, local kept as a copy',
      dirty(mine),
      mine,
      put(theirsNewer),
      { entry: clean(theirsNewer), apply: saved(theirsNewer), copy: conflictCopy(mine) },
    ],
    [
      'local newer and edited: local kept dirty, remote kept as a copy',
      dirty(mine),
      mine,
      put(theirsOlder),
      { entry: dirty(mine), apply: null, copy: conflictCopy(theirsOlder) },
    ],
    [
      'older record than a clean local: dirty again, no copy',
      clean(mine),
      mine,
      put(theirsOlder),
      { entry: dirty(mine), apply: null },
    ],
    [
      'newer remote deletion of an edited note: deleted without a copy',
      dirty(mine),
      mine,
      del(30),
      { entry: tombstone(30, false), apply: { kind: 'delete' } },
    ],
    [
      'older remote deletion: local kept dirty',
      clean(mine),
      mine,
      del(15),
      { entry: dirty(mine), apply: null },
    ],
    [
      'newer remote note restores a local deletion',
      tombstone(20, true),
      undefined,
      put(theirsNewer),
      { entry: clean(theirsNewer), apply: saved(theirsNewer) },
    ],
    [
      'older remote note than a local deletion: tombstone stays dirty',
      tombstone(20, false),
      undefined,
      put(theirsOlder),
      { entry: tombstone(20, true), apply: null },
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
    expect(onA).toEqual({ entry: clean(b), apply: { kind: 'save', note: b }, copy: conflictCopy(a) });
    expect(onB).toEqual({ entry: dirty(b), apply: null, copy: conflictCopy(a) });
    expect(onA.copy?.id).toBe(onB.copy?.id);
  });

  it('a pull of the version pushed before a later local edit keeps the edit and copies the pulled version', () => {
    const pushed = note('v1', 10);
    const edited = note('v2', 20);
    // The local diff has already set the entry to the edited version.
    const result = mergeRemote(dirty(edited), edited, put(pushed));
    expect(result).toEqual({ entry: dirty(edited), apply: null, copy: conflictCopy(pushed) });
  });
});
