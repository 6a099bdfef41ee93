// The time a change is stamped with. It follows the clock but never falls to or behind the version
// it replaces: the sync orders versions by this time, and a computer whose clock is behind (or was
// set back) would otherwise have its newer edit taken for the older one.
import type { Note } from './model';

export function changeTime(previous: number, now: number = Date.now()): number {
  return Math.max(now, previous + 1);
}

export function stampedNote(note: Note, now: number = Date.now()): Note {
  return { ...note, updatedAt: changeTime(note.updatedAt, now) };
}
