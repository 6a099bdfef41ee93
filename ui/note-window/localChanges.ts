// Which of a window's own changes the store may not hold yet, and how a reload takes them in.
import type { Note } from '../notes/model';

export type NoteField = Exclude<keyof Note, 'id' | 'updatedAt'>;

// Every change gets the next number; a save holds every change up to the number current when it was
// sent, so once it is answered all of them are stored.
export class LocalChanges {
  private count = 0;
  private answered = 0;
  private readonly changedAt = new Map<NoteField, number>();
  // The texts the store may hold without another writer: the one loaded or answered last (the base),
  // those of the saves on their way, and one already kept as a conflict copy.
  private base = '';
  private readonly sentTexts: { upTo: number; html: string }[] = [];
  private copied: string | null = null;

  record(fields: Iterable<NoteField>): void {
    this.count += 1;
    for (const field of fields) this.changedAt.set(field, this.count);
  }

  get answeredUpTo(): number {
    return this.answered;
  }

  // A save of a note with this text goes out now; pass the number to `saveAnswered`.
  saveSent(html: string): number {
    this.sentTexts.push({ upTo: this.count, html });
    return this.count;
  }

  saveAnswered(upTo: number): void {
    this.answered = Math.max(this.answered, upTo);
    // A save that failed before a later one was answered is overwritten by it.
    while (this.sentTexts.length > 0 && this.sentTexts[0]!.upTo <= upTo) this.base = this.sentTexts.shift()!.html;
  }

  textLoaded(html: string): void {
    this.base = html;
  }

  keptAsCopy(html: string): void {
    this.copied = html;
  }

  // False for a text that only another writer can have stored.
  knowsText(html: string): boolean {
    return html === this.base || html === this.copied || this.sentTexts.some((sent) => sent.html === html);
  }

  // Fields changed after the saves answered up to `since`: a note read at that point may lack them.
  changedSince(since: number): NoteField[] {
    return [...this.changedAt].filter(([, at]) => at > since).map(([field]) => field);
  }
}

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  return typeof a === 'object' && typeof b === 'object' && JSON.stringify(a) === JSON.stringify(b);
}

export interface Reloaded {
  note: Note;
  // The fields in which the window is ahead of the store: it must store them again.
  ahead: NoteField[];
}

// What a reload shows: the stored note, with this window's own values for the fields it changed that
// the store may not hold yet. A reload never takes the window back to an older text than it showed.
export function mergeReload(stored: Note, local: Note, kept: readonly NoteField[], stamp: number): Reloaded {
  const ahead = kept.filter((field) => !sameValue(stored[field], local[field]));
  if (ahead.length === 0) return { note: stored, ahead };
  const taken = Object.fromEntries(ahead.map((field) => [field, local[field]])) as Partial<Note>;
  return { note: { ...stored, ...taken, updatedAt: stamp }, ahead };
}

export interface WindowReload extends Reloaded {
  // The stored note, when another writer changed the text under typing that the window keeps: it
  // goes on as a conflict copy.
  copyOf: Note | null;
}

// A reload of a window that shows `local`, with the store's answer to a question asked once the
// saves up to `askedAfter` were answered.
export function reloadWindow(
  stored: Note,
  local: Note,
  changes: LocalChanges,
  askedAfter: number,
  stamp: number,
): WindowReload {
  const reloaded = mergeReload(stored, local, changes.changedSince(askedAfter), stamp);
  if (!reloaded.ahead.includes('html')) {
    changes.textLoaded(reloaded.note.html);
    return { ...reloaded, copyOf: null };
  }
  return { ...reloaded, copyOf: changes.knowsText(stored.html) ? null : stored };
}
