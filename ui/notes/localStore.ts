// Notes and layout in the web view's local storage, for pages running without the desktop host.
import { isJsonObject } from './model';

export const NOTES_STORAGE_KEY = 'quillet.notes';
export const LAYOUT_STORAGE_KEY = 'quillet.layout';
// Dispatched on the page's window after this page writes the notes.
export const LOCAL_CHANGE_EVENT = 'quillet-changed';

function parseStored(key: string): unknown {
  const text = localStorage.getItem(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

// Stored elements as they stand; unreadable text counts as no notes.
export function readLocalNotes(): unknown[] {
  const stored = parseStored(NOTES_STORAGE_KEY);
  return Array.isArray(stored) ? stored : [];
}

// A full storage throws, and so rejects the operation that writes.
export function writeLocalNotes(notes: readonly unknown[]): void {
  localStorage.setItem(NOTES_STORAGE_KEY, JSON.stringify(notes));
  window.dispatchEvent(new Event(LOCAL_CHANGE_EVENT));
}

export function withoutNote(notes: readonly unknown[], id: string): unknown[] {
  return notes.filter((stored) => !(isJsonObject(stored) && stored.id === id));
}

// The stored layout value before normalising; unreadable text counts as an empty map.
export function readLocalLayout(): unknown {
  return parseStored(LAYOUT_STORAGE_KEY) ?? {};
}

export function writeLocalLayout(map: unknown): void {
  localStorage.setItem(LAYOUT_STORAGE_KEY, JSON.stringify(map));
}
