import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  deleteNote,
  getLayout,
  getNote,
  LAYOUT_STORAGE_KEY,
  listMonitors,
  listNotes,
  NOTES_STORAGE_KEY,
  onNotesChanged,
  openNoteWindowAt,
  saveNote,
  setLayoutEntry,
} from './bridge';
import { createNote } from './model';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

const stored = () => JSON.parse(localStorage.getItem(NOTES_STORAGE_KEY) ?? 'null') as unknown;

describe('bridge without the desktop host', () => {
  it('moves a saved note to the end and deletes every copy of an id', async () => {
    localStorage.setItem(NOTES_STORAGE_KEY, JSON.stringify([{ id: 'a' }, { id: 'b' }, 'junk', { id: 'a' }]));
    const a = createNote({ id: 'a', html: '<b>new</b>' });
    await saveNote(a);
    expect(stored()).toEqual([{ id: 'b' }, 'junk', a]);
    expect((await listNotes()).map((note) => note.id)).toEqual(['b', 'a']);
    expect(await getNote('a')).toEqual(a);
    expect(await getNote('c')).toBeNull();
    await deleteNote('a');
    expect(stored()).toEqual([{ id: 'b' }, 'junk']);
  });

  it.each([
    ['missing', null],
    ['not JSON', '{nope'],
    ['not an array', '{"id":"a"}'],
  ])('lists no notes when the stored value is %s', async (_name, text) => {
    if (text !== null) localStorage.setItem(NOTES_STORAGE_KEY, text);
    expect(await listNotes()).toEqual([]);
  });

  it('announces its own writes and other pages writes of the notes', async () => {
    const handler = vi.fn();
    const unsubscribe = onNotesChanged(handler);
    await saveNote(createNote({ id: 'a' }));
    window.dispatchEvent(new StorageEvent('storage', { key: NOTES_STORAGE_KEY }));
    window.dispatchEvent(new StorageEvent('storage', { key: LAYOUT_STORAGE_KEY }));
    expect(handler.mock.calls).toEqual([[''], ['']]);
    unsubscribe();
    await deleteNote('a');
    window.dispatchEvent(new StorageEvent('storage', { key: NOTES_STORAGE_KEY }));
    expect(handler).toHaveBeenCalledTimes(2);
  });

  it('rejects an operation when local storage refuses the write', async () => {
    const storage = localStorage;
    vi.stubGlobal('localStorage', {
      getItem: (key: string) => storage.getItem(key),
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
    });
    await expect(saveNote(createNote({ id: 'a' }))).rejects.toThrow('full');
    await expect(setLayoutEntry('a', { x: 0, y: 0, w: 1, h: 1 }, true)).rejects.toThrow('full');
  });

  it('keeps the layout normalised and sets one entry at a time', async () => {
    localStorage.setItem(LAYOUT_STORAGE_KEY, JSON.stringify({ a: { x: 0.5, y: 0, w: 10, h: 10 }, bad: { x: 1 } }));
    await setLayoutEntry('b', { x: 1, y: 2, w: 3, h: 4 }, true);
    const map = { a: { x: 1, y: 0, w: 10, h: 10, open: false }, b: { x: 1, y: 2, w: 3, h: 4, open: true } };
    expect(JSON.parse(localStorage.getItem(LAYOUT_STORAGE_KEY) ?? '')).toEqual(map);
    expect(await getLayout()).toStrictEqual(map);
  });

  it.each([
    ['missing', null],
    ['not JSON', '{'],
    ['a string', '"x"'],
  ])('reads an empty layout when the stored value is %s', async (_name, text) => {
    if (text !== null) localStorage.setItem(LAYOUT_STORAGE_KEY, text);
    expect(await getLayout()).toStrictEqual({});
  });

  it('opens a note as a browser window named for it, ignoring the geometry', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openNoteWindowAt(createNote({ id: 'a b/é' }), { x: 1, y: 1, w: 1, h: 1 });
    expect(open).toHaveBeenCalledWith('?note=a%20b%2F%C3%A9', 'note-a b/é', 'width=320,height=340');
  });

  it('has no displays to list', async () => {
    expect(await listMonitors()).toEqual([]);
  });
});
