// Every page reaches the notes through here: the native store with the desktop host, local
// storage without it. A failed native command rejects with its error text, untouched.
import { hasNativeHost, hostInvoke, subscribeNow } from '../host';
import { normalizeLayout, type Geometry, type LayoutEntry, type LayoutMap, type WorkArea } from './layout';
import {
  LOCAL_CHANGE_EVENT,
  NOTES_STORAGE_KEY,
  readLocalLayout,
  readLocalNotes,
  withoutNote,
  writeLocalLayout,
  writeLocalNotes,
} from './localStore';
import { isJsonObject, normalizeNote, type Note } from './model';
import { hostWorkAreas } from './monitors';

export { clampToMonitors, isFiniteNumber, normalizeLayout, openLayoutIds, overlapArea } from './layout';
export type { Geometry, LayoutEntry, LayoutMap, WorkArea } from './layout';
export { LAYOUT_STORAGE_KEY, NOTES_STORAGE_KEY, readLocalNotes, writeLocalNotes } from './localStore';

// Sent with every save; the host echoes it in the "notes-changed" event the save causes.
export const WINDOW_SOURCE_ID = Math.random().toString(36).slice(2);

const NOTES_CHANGED_EVENT = 'notes-changed';

export function invokeNative<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  return hostInvoke<T>(command, args);
}

function normalizeAll(values: unknown): Note[] {
  if (!Array.isArray(values)) return [];
  return values.map(normalizeNote).filter((note): note is Note => note !== null);
}

export async function listNotes(): Promise<Note[]> {
  return normalizeAll(hasNativeHost() ? await invokeNative('list_notes') : readLocalNotes());
}

// The first stored note with the id, or null: a window that shows one note needs no other.
export async function getNote(id: string): Promise<Note | null> {
  if (hasNativeHost()) return normalizeNote(await invokeNative('get_note', { id }));
  return normalizeNote(readLocalNotes().find((stored) => isJsonObject(stored) && stored.id === id) ?? null);
}

export async function saveNote(note: Note): Promise<void> {
  if (hasNativeHost()) {
    await invokeNative('save_note', { note, source: WINDOW_SOURCE_ID });
    return;
  }
  writeLocalNotes([...withoutNote(readLocalNotes(), note.id), note]);
}

export async function deleteNote(id: string): Promise<void> {
  if (hasNativeHost()) {
    await invokeNative('delete_note', { id });
    return;
  }
  writeLocalNotes(withoutNote(readLocalNotes(), id));
}

export function openNoteWindow(note: Note): Promise<void> {
  return openNoteWindowAt(note);
}

// Without the host the note opens as a browser window named for the note, so opening it again
// reuses that window; the geometry is ignored there.
export async function openNoteWindowAt(note: Note, geo?: Geometry): Promise<void> {
  if (hasNativeHost()) {
    const args: Record<string, unknown> = { id: note.id, alwaysOnTop: note.pinned };
    if (geo) args.geo = geo;
    // Without a saved place, the window of a collapsed note opens as high as its bar.
    if (note.collapsed) args.collapsed = true;
    await invokeNative('open_note_window', args);
    return;
  }
  window.open(`?note=${encodeURIComponent(note.id)}`, `note-${note.id}`, 'width=320,height=340');
}

export async function getLayout(): Promise<LayoutMap> {
  return normalizeLayout(hasNativeHost() ? await invokeNative('get_layout') : readLocalLayout());
}

export async function setLayoutEntry(id: string, geo: Geometry, open: boolean): Promise<void> {
  const { open: _replaced, ...fields } = geo as Geometry & { open?: unknown };
  const entry = { ...fields, open };
  if (hasNativeHost()) {
    await invokeNative('set_layout_entry', { id, entry });
    return;
  }
  writeLocalLayout({ ...(await getLayout()), [id]: entry as LayoutEntry });
}

export async function listMonitors(): Promise<WorkArea[]> {
  return hasNativeHost() ? hostWorkAreas() : [];
}

// Subscribes at once and returns the unsubscribe function before the subscription completes.
// The handler gets the saving page's source id, or "" for native changes and changes without the host.
export function onNotesChanged(handler: (source: string) => void): () => void {
  if (!hasNativeHost()) return onLocalNotesChanged(handler);
  return subscribeNow<unknown>(NOTES_CHANGED_EVENT, (payload) => handler(typeof payload === 'string' ? payload : ''));
}

function onLocalNotesChanged(handler: (source: string) => void): () => void {
  const onLocal = () => handler('');
  const onStorage = (event: StorageEvent) => {
    if (event.key === NOTES_STORAGE_KEY) handler('');
  };
  window.addEventListener(LOCAL_CHANGE_EVENT, onLocal);
  window.addEventListener('storage', onStorage);
  return () => {
    window.removeEventListener(LOCAL_CHANGE_EVENT, onLocal);
    window.removeEventListener('storage', onStorage);
  };
}
