import { afterEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge } from '../host/testing/fakeBridge';
import type { WireMonitor } from '../host/window';
import {
  deleteNote,
  getLayout,
  getNote,
  listMonitors,
  listNotes,
  onNotesChanged,
  openNoteWindow,
  openNoteWindowAt,
  saveNote,
  setLayoutEntry,
  WINDOW_SOURCE_ID,
} from './bridge';
import { createNote } from './model';

afterEach(() => {
  delete window.hostBridge;
  localStorage.clear();
});

const note = createNote({ id: 'n1', pinned: true, createdAt: 1, updatedAt: 2 });

function monitor(x: number, y: number, width: number, height: number, workArea?: WireMonitor['workArea']): WireMonitor {
  return { name: null, position: { x, y }, size: { width, height }, workArea, scaleFactor: 1 };
}

describe('bridge with the desktop host', () => {
  it('sends each operation as its native command with its arguments', async () => {
    const bridge = installFakeBridge();
    await saveNote(note);
    expect(await getNote('n1')).toBeNull();
    await deleteNote('n1');
    await openNoteWindow({ ...note, collapsed: true });
    await openNoteWindowAt(note, { x: 1, y: 2, w: 300, h: 200 });
    await setLayoutEntry('n1', { open: false, x: 1, y: 2, w: 3, h: 4 } as never, true);
    expect(vi.mocked(bridge.invoke).mock.calls).toStrictEqual([
      ['save_note', { note, source: WINDOW_SOURCE_ID }, undefined],
      ['get_note', { id: 'n1' }, undefined],
      ['delete_note', { id: 'n1' }, undefined],
      ['open_note_window', { id: 'n1', alwaysOnTop: true, collapsed: true }, undefined],
      ['open_note_window', { id: 'n1', alwaysOnTop: true, geo: { x: 1, y: 2, w: 300, h: 200 } }, undefined],
      ['set_layout_entry', { id: 'n1', entry: { x: 1, y: 2, w: 3, h: 4, open: true } }, undefined],
    ]);
    const layoutArgs = vi.mocked(bridge.invoke).mock.calls[5]?.[1] as { entry: object };
    expect(Object.keys(layoutArgs.entry)).toEqual(['x', 'y', 'w', 'h', 'open']);
    expect(localStorage.length).toBe(0);
  });

  it('normalises listed notes in store order and drops what is not a note', async () => {
    const stored = [{ id: 'b', title: 'x' }, { id: '' }, 5, { id: 'a' }];
    installFakeBridge(async (cmd) => (cmd === 'list_notes' ? stored : stored[0]));
    const notes = await listNotes();
    expect(notes.map((n) => n.id)).toEqual(['b', 'a']);
    expect(notes[0]).not.toHaveProperty('title');
    expect(await getNote('b')).toMatchObject({ id: 'b', html: '' });
    expect(await getNote('b')).not.toHaveProperty('title');
  });

  it('normalises the layout the store returns', async () => {
    installFakeBridge(async () => ({ a: { x: 1.5, y: 0, w: 10, h: 10, open: 1 }, b: null }));
    expect(await getLayout()).toStrictEqual({ a: { x: 2, y: 0, w: 10, h: 10, open: true } });
  });

  it('rejects with the command error text as it stands', async () => {
    installFakeBridge(async () => Promise.reject('note has no id'));
    await expect(saveNote(note)).rejects.toBe('note has no id');
    await expect(listNotes()).rejects.toBe('note has no id');
    await expect(getLayout()).rejects.toBe('note has no id');
  });

  it('lists work areas with the primary display first', async () => {
    const left = monitor(-1920, 0, 1920, 1080, { position: { x: -1920, y: 0 }, size: { width: 1920, height: 1040 } });
    const main = monitor(0, 0, 1440, 900, { position: { x: 0, y: 25 }, size: { width: 1440, height: 875 } });
    const bare = monitor(1440, 0, 800, 600, null);
    const answers: Record<string, unknown> = {
      'plugin:window|available_monitors': [left, main, bare],
      'plugin:window|primary_monitor': main,
    };
    installFakeBridge(async (cmd) => answers[cmd]);
    expect(await listMonitors()).toStrictEqual([
      { x: 0, y: 25, w: 1440, h: 875 },
      { x: -1920, y: 0, w: 1920, h: 1040 },
      { x: 1440, y: 0, w: 800, h: 600 },
    ]);
  });

  it('keeps the host order when there is no primary display', async () => {
    installFakeBridge(async (cmd) =>
      cmd === 'plugin:window|available_monitors' ? [monitor(5, 5, 10, 10), monitor(0, 0, 10, 10)] : null,
    );
    expect((await listMonitors()).map((area) => area.x)).toEqual([5, 0]);
  });

  it('hands the saving page id to the handler, or the empty string', async () => {
    const bridge = installFakeBridge();
    const sources: string[] = [];
    const unsubscribe = onNotesChanged((source) => sources.push(source));
    await vi.waitFor(() => expect(bridge.subscriberCount('notes-changed')).toBe(1));
    bridge.deliver('notes-changed', 'abc');
    bridge.deliver('notes-changed', undefined);
    unsubscribe();
    bridge.deliver('notes-changed', 'late');
    expect(sources).toEqual(['abc', '']);
    await vi.waitFor(() => expect(bridge.subscriberCount('notes-changed')).toBe(0));
  });

  it('leaves no listener behind when unsubscribed before the subscription completed', async () => {
    const bridge = installFakeBridge();
    const handler = vi.fn();
    onNotesChanged(handler)();
    await vi.waitFor(() => expect(bridge.listen).toHaveBeenCalled());
    await vi.waitFor(() => expect(bridge.unlisten).toHaveBeenCalled());
    bridge.deliver('notes-changed', 'x');
    expect(bridge.subscriberCount('notes-changed')).toBe(0);
    expect(handler).not.toHaveBeenCalled();
  });

  it('makes a source id of base-36 digits', () => {
    expect(WINDOW_SOURCE_ID).toMatch(/^[0-9a-z]+$/);
  });
});
