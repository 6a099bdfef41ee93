// Pure helpers over note content: titles, tags, the board's search filter and order.
import type { Note } from './model';
import { lowerPlainText, noteHtmlToText } from './plainText';

export { ALLOWED_TAGS, escapeHtmlText, sanitizeNoteHtml } from './sanitize';
export { noteHtmlToText } from './plainText';

const TITLE_LENGTH = 60;

export function noteTitle(note: Note): string {
  const line = noteHtmlToText(note.html)
    .split('\n')
    .find((candidate) => /\S/.test(candidate));
  if (line !== undefined) return line.trim().slice(0, TITLE_LENGTH);
  const item = note.checklist.find((candidate) => candidate.text.trim() !== '');
  if (item) return item.text.trim().slice(0, TITLE_LENGTH);
  return note.strokes.length > 0 ? 'Handwritten note' : 'Empty note';
}

// Lower-case, unique tags in entry order; leading "#" marks are dropped.
export function parseTagInput(text: string): string[] {
  const tags: string[] = [];
  for (const piece of text.split(/[\s,]+/)) {
    const tag = piece.replace(/^#+/, '').trim().toLowerCase();
    if (tag !== '' && !tags.includes(tag)) tags.push(tag);
  }
  return tags;
}

// The default sort compares UTF-16 code units, as the tag list is ordered.
export function collectTags(notes: readonly Note[]): string[] {
  const tags = new Set<string>();
  for (const note of notes) for (const tag of note.tags) tags.add(tag);
  return [...tags].sort();
}

// The lower-cased haystack of each note, kept per note object: notes are replaced, never changed in
// place, so a keystroke lower-cases nothing but the search text.
const haystacks = new WeakMap<Note, string>();

function haystack(note: Note): string {
  let text = haystacks.get(note);
  if (text === undefined) {
    text = [lowerPlainText(note.html), ...note.checklist.map((item) => item.text.toLowerCase())].join('\n');
    haystacks.set(note, text);
  }
  return text;
}

// Terms hold no whitespace, so none can match across the line feeds that join the haystack's parts.
function termMatches(note: Note, term: string): boolean {
  if (term.startsWith('#')) return note.tags.includes(term.slice(1));
  return haystack(note).includes(term) || note.tags.some((tag) => tag.includes(term));
}

export function noteMatchesSearch(note: Note, search: string, tag?: string | null): boolean {
  if (tag && !note.tags.includes(tag)) return false;
  const terms = search
    .toLowerCase()
    .split(/\s+/)
    .filter((term) => term !== '');
  if (terms.length === 0) return true;
  return terms.every((term) => termMatches(note, term));
}

// Pinned first, then the latest change first; Array.prototype.sort is stable, so ties keep store order.
export function sortNotesForBoard(notes: readonly Note[]): Note[] {
  return [...notes].sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.updatedAt - a.updatedAt);
}
