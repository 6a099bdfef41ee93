// The sync's decisions over its bookkeeping: which notes changed here, how one remote change meets
// the local note, and the copy that keeps the losing side of a real conflict.
import { changeTime } from '../notes/changeTime';
import type { Note } from '../notes/model';
import { canonicalNoteJson, changeHash, cyrb53 } from './canonical';
import type { MergeResult, NoteChange, SyncEntry } from './types';
import { includesClock, includesPush, mergeClocks, pushedCount } from './versionClock';

export type SyncEntries = Record<string, SyncEntry>;

export function diffLocalNotes(
  entries: SyncEntries,
  notes: readonly Note[],
  now: number,
): { entries: SyncEntries; changed: boolean } {
  const next: SyncEntries = { ...entries };
  const present = new Set<string>();
  let changed = false;
  for (const note of notes) {
    present.add(note.id);
    const hash = changeHash(note);
    const entry = next[note.id];
    if (!entry || entry.deleted || entry.hash !== hash) {
      next[note.id] = onServer({ updatedAt: note.updatedAt, deleted: false, hash, dirty: true }, entry);
      changed = true;
    }
  }
  for (const [id, entry] of Object.entries(next)) {
    if (present.has(id) || entry.deleted) continue;
    // After the version it deletes, or a clock behind that version's would let the deletion lose to it.
    const updatedAt = changeTime(entry.updatedAt, now);
    next[id] = onServer({ updatedAt, deleted: true, hash: '', dirty: true }, entry);
    changed = true;
  }
  return { entries: next, changed };
}

// A local change is made on the version the previous entry knew on the server, clock and all.
function onServer(entry: SyncEntry, previous: SyncEntry | undefined): SyncEntry {
  if (previous?.base !== undefined) entry.base = previous.base;
  if (previous?.clock !== undefined) entry.clock = previous.clock;
  return entry;
}

export function conflictCopy(note: Note): Note {
  const id = `x${changeHash(note)}`;
  const tags = note.tags.includes('conflict') ? [...note.tags] : [...note.tags, 'conflict'];
  return { ...note, id, tags, pinned: false };
}

interface Side {
  updatedAt: number;
  deleted: boolean;
  text: string;
}

// `device` is this computer's id in version clocks; without it, or for a remote change that carries
// no clock (written by an older version of the program), the clocks decide nothing.
export function mergeRemote(
  entry: SyncEntry | undefined,
  local: Note | undefined,
  remote: NoteChange,
  device?: string,
): MergeResult {
  const remoteNote = remote.deleted ? undefined : remote.note;
  const remoteText = remoteNote ? canonicalNoteJson(remoteNote) : '';
  const remoteEntry: SyncEntry = {
    updatedAt: remote.updatedAt,
    deleted: remote.deleted,
    hash: remote.deleted ? '' : cyrb53(remoteText),
    dirty: false,
  };
  remoteEntry.base = remoteEntry.hash;
  if (remote.clock) remoteEntry.clock = remote.clock;
  const localText = local ? canonicalNoteJson(local) : '';
  const localSide: Side | null = local
    ? { updatedAt: local.updatedAt, deleted: false, text: localText }
    : entry?.deleted
      ? { updatedAt: entry.updatedAt, deleted: true, text: '' }
      : null;

  const takeRemote = (copy?: Note): MergeResult => {
    let apply: MergeResult['apply'] = null;
    if (remoteNote) apply = { kind: 'save', note: remoteNote };
    else if (local) apply = { kind: 'delete' };
    return copy ? { entry: remoteEntry, apply, copy } : { entry: remoteEntry, apply };
  };

  if (!localSide) return takeRemote();
  if (localSide.deleted === remote.deleted && localSide.text === remoteText) {
    return { entry: { ...remoteEntry, updatedAt: Math.max(remote.updatedAt, localSide.updatedAt) }, apply: null };
  }
  const remoteWins =
    remote.updatedAt > localSide.updatedAt || (remote.updatedAt === localSide.updatedAt && remoteText > localSide.text);
  // The remote was made on a version that lacks this computer's last push of the note: that push was
  // overwritten unseen (a slower upload, or a whole blob written over it).
  const pushOverwritten = entry !== undefined && !includesPush(remote.clock, device, pushedCount(entry.clock, device));
  const unpushedHere = !entry || entry.dirty || pushOverwritten;
  // A version this computer's own clock already includes is no news either.
  const unseenRemote =
    (!entry || entry.deleted !== remote.deleted || entry.hash !== remoteEntry.hash) &&
    !includesClock(entry?.clock, remote.clock);
  const bothNotes = !localSide.deleted && !remote.deleted;
  // With both clocks, whether each side's writer had seen the other's version is known, whichever
  // computer made it and whatever happened to the bookkeeping since.
  const clocked = entry?.clock !== undefined && remote.clock !== undefined;
  // An edit that the deleting computer never saw: typed here since the last version known on the
  // server, pushed from here and overwritten, or the version held here (from wherever) unseen.
  const editedHere = entry?.dirty === true && entry.base !== undefined && cyrb53(localText) !== entry.base;
  const editUnseenByDeletion =
    pushOverwritten || editedHere || (clocked && !includesClock(remote.clock, entry?.clock));

  if (remoteWins) {
    // What the server last held says nothing about a local edit that loses: it is kept as a copy.
    const conflict = unseenRemote && (bothNotes ? unpushedHere : remote.deleted && editUnseenByDeletion);
    return takeRemote(conflict && local ? conflictCopy(local) : undefined);
  }
  // The version this computer last knew on the server is not news, though the entry's hash has since
  // moved on to a newer local edit: a pull that returns this computer's own earlier push is no conflict.
  // Nor is the version a deletion here deleted; one edited elsewhere meanwhile survives the deletion.
  const newsHere = bothNotes ? unpushedHere : unpushedHere || clocked;
  const conflict = newsHere && unseenRemote && entry?.base !== remoteEntry.hash && remoteNote !== undefined;
  const kept: SyncEntry = {
    updatedAt: localSide.updatedAt,
    deleted: localSide.deleted,
    hash: localSide.deleted ? '' : cyrb53(localSide.text),
    dirty: true,
    base: remoteEntry.hash,
  };
  // The version pushed next is made on the remote too.
  const clock = mergeClocks(entry?.clock, remote.clock);
  if (clock) kept.clock = clock;
  return conflict && remoteNote
    ? { entry: kept, apply: null, copy: conflictCopy(remoteNote) }
    : { entry: kept, apply: null };
}
