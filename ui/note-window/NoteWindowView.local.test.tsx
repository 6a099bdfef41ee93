// The note window in a plain browser: local storage for the notes, no geometry, no window calls.
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { LAYOUT_STORAGE_KEY, NOTES_STORAGE_KEY } from '../notes/bridge';
import { createNote } from '../notes/model';
import { NoteWindowView } from './NoteWindowView';
import { advance, button, click, editor, settle, type } from './testing/viewActions';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}

const other = createNote({ id: 'n0', html: 'other' });
const note = createNote({ id: 'n1', html: 'hello', createdAt: 1, updatedAt: 2 });
const stored = () => JSON.parse(localStorage.getItem(NOTES_STORAGE_KEY) ?? '[]') as { id: string }[];

beforeAll(() => {
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
});

let closePage: ReturnType<typeof vi.spyOn>;

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] });
  localStorage.setItem(NOTES_STORAGE_KEY, JSON.stringify([note, other]));
  closePage = vi.spyOn(window, 'close').mockImplementation(() => undefined);
  render(<NoteWindowView id="n1" />);
  await settle();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('note window without the host', () => {
  it('edits the note in local storage and writes no layout', async () => {
    expect(editor().innerHTML).toBe('hello');
    await type('hello there');
    await advance(350);
    await click(button('Keep on top'));
    await click(button('Collapse'));
    expect(stored().map(({ id }) => id)).toEqual(['n0', 'n1']);
    expect(stored()[1]).toMatchObject({ html: 'hello there', pinned: true, collapsed: true });
    expect(localStorage.getItem(LAYOUT_STORAGE_KEY)).toBeNull();
  });

  it('closes the page after saving', async () => {
    await type('bye');
    await click(button('Close (the note is kept)'));
    expect(stored()[1]).toMatchObject({ html: 'bye' });
    expect(closePage).toHaveBeenCalledOnce();
    expect(localStorage.getItem(LAYOUT_STORAGE_KEY)).toBeNull();
  });

  it('deletes the note and closes the page, and a page left open stores it no more', async () => {
    await type('pending');
    await click(button('Delete note'));
    await click(screen.getByText('OK'));
    expect(closePage).toHaveBeenCalledOnce();
    await advance(1000);
    await act(async () => window.dispatchEvent(new Event('beforeunload')));
    await click(button('Close (the note is kept)'));
    expect(stored().map(({ id }) => id)).toEqual(['n0']);
    expect(closePage).toHaveBeenCalledTimes(2);
  });
});
