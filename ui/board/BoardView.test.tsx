// The board against a fake desktop host that keeps notes, layout and files.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { loadDialogModule, loadEventModule, loadWindowModule } from '../host';
import { advance, click, settle } from '../note-window/testing/viewActions';
import { createNote, type Note } from '../notes/model';
import { BoardView } from './BoardView';
import { reopenOpenNotes } from './noteOpening';
import { RELOAD_GAP_MS } from './useBoardNotes';
import {
  cardTitles,
  commands,
  dialogTexts,
  holdNext,
  installBoardHost,
  menuItem,
  noteFileOf,
  type BoardHost,
} from './testing/fakeBoardHost';
import { NoteFileError } from '../note-files/noteFileError';

const platform = vi.hoisted(() => ({ mac: false }));
vi.mock('../shell/shell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../shell/shell')>()),
  get IS_MAC() {
    return platform.mac;
  },
}));

const exported = vi.hoisted(() => ({ answer: (): Promise<string | null> => Promise.resolve('/x/out.quillet') }));
vi.mock('../note-files/noteFileHost', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../note-files/noteFileHost')>();
  return { ...actual, exportNotesFile: vi.fn(() => exported.answer()) };
});
const { exportNotesFile } = await import('../note-files/noteFileHost');

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}

// The host modules loaded on first use are loaded here, so a settled page has used them.
beforeAll(async () => {
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
  await Promise.all([loadDialogModule(), loadEventModule(), loadWindowModule()]);
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(1000);
  platform.mac = false;
  exported.answer = () => Promise.resolve('/x/out.quillet');
  vi.mocked(exportNotesFile).mockClear();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.hostBridge;
});

const note = (id: string, fields: Partial<Note> = {}) => createNote({ id, html: id, updatedAt: 1, ...fields });

// In strict mode, as the page mounts it.
async function openBoard(host: BoardHost) {
  render(
    <StrictMode>
      <BoardView />
    </StrictMode>,
  );
  await settle();
  return host;
}

const button = (name: string) => screen.getByRole('button', { name });
const toastText = () => document.querySelector('.toast')?.textContent ?? null;
const footer = () => document.querySelector('.board-foot')!.textContent;

async function typeSearch(text: string) {
  await act(async () => {
    fireEvent.change(document.querySelector('#search')!, { target: { value: text } });
  });
}

describe('board view', () => {
  it('shows an empty board', async () => {
    await openBoard(installBoardHost());
    expect(button('Export ▾')).toHaveProperty('disabled', true);
    expect(document.querySelector('.empty')!.textContent).toBe(
      'No notes yet.Click + New note, or press Ctrl+Shift+N from any app to jot something down.',
    );
    expect(document.querySelector('.empty kbd')!.textContent).toBe('Ctrl+Shift+N');
    expect(footer()).toBe('0 notes · saved only on this computer · quick capture Ctrl+Shift+N');
    expect(document.querySelector('.tag-row')).toBeNull();
    expect(document.querySelector('h1')!.innerHTML).toBe('Quill<span>et</span>');
  });

  it('draws each note as a card, pinned first and then the latest', async () => {
    const six = Array.from({ length: 6 }, (_, index) => ({ id: `c${index}`, text: `item ${index}`, done: index < 2 }));
    const stroke = { color: '#1d2433', size: 3, points: [[1, 2, 0.5]] };
    await openBoard(
      installBoardHost([
        note('plain', { updatedAt: 5 }),
        note('dark', { color: 'slate', html: 'Dark<br>more text<br>and more', updatedAt: 4, tags: ['a', 'b'] }),
        note('list', { html: '', checklist: six, updatedAt: 3 }),
        note('pin', { pinned: true, strokes: [stroke as never], updatedAt: 1 }),
      ]),
    );
    expect(cardTitles()).toEqual(['pin', 'plain', 'Dark', 'item 0']);
    const [pin, plain, dark, list] = [...document.querySelectorAll('.card')];
    expect(dark!.className).toBe('card card-dark');
    expect(plain!.className).toBe('card');
    expect((plain as HTMLElement).style.background).toBe('#fff1a8');
    expect(dark!.querySelector('.card-text')!.textContent).toBe('more text and more');
    expect(plain!.querySelector('.card-text')).toBeNull();
    expect(dark!.querySelector('.card-tags')!.textContent).toBe('#a #b');
    expect([...list!.querySelectorAll('.card-check li')].map((line) => [line.textContent, line.className])).toEqual([
      ['☑ item 0', 'done'],
      ['☑ item 1', 'done'],
      ['☐ item 2', ''],
      ['☐ item 3', ''],
      ['2/6 done', 'muted'],
    ]);
    expect(pin!.querySelector('[title="Kept on top"]')!.textContent).toBe('📌');
    expect(plain!.querySelector('[title="Kept on top"]')).toBeNull();
    expect(document.querySelectorAll('canvas.ink-thumb')).toHaveLength(1);
    expect(pin!.querySelector('canvas.ink-thumb')).not.toBeNull();
    expect(footer()).toMatch(/^4 notes · /);
  });

  it('filters by search and tag, and the export entries follow', async () => {
    await openBoard(installBoardHost([note('alpha', { tags: ['work'] }), note('beta', { tags: ['home'] })]));
    const chips = () => [...document.querySelectorAll('.chip')].map((chip) => `${chip.textContent}:${chip.className}`);
    expect(chips()).toEqual(['All:chip on', '#home:chip', '#work:chip']);

    await click(button('Export ▾'));
    expect(button('Export ▾').getAttribute('aria-expanded')).toBe('true');
    expect(menuItem('Notes shown now (same as all)')).toHaveProperty('disabled', true);

    await typeSearch('zzz');
    expect(document.querySelector('.empty')!.textContent).toBe('No notes match that search.');
    expect(menuItem('Notes shown now (0)…')).toHaveProperty('disabled', true);

    await typeSearch('');
    await click(button('#work'));
    expect(chips()).toEqual(['All:chip', '#home:chip', '#work:chip on']);
    expect(cardTitles()).toEqual(['alpha']);
    await click(menuItem('Notes shown now (1)…'));
    expect(document.querySelector('.menu')).toBeNull();
    const [[exportedNotes, ...titles]] = vi.mocked(exportNotesFile).mock.calls as [Parameters<typeof exportNotesFile>];
    expect(exportedNotes.map((n) => n.id)).toEqual(['alpha']);
    expect(titles).toEqual(['Quillet #work', '#work']);
    expect(toastText()).toBe('Saved 1 note.');

    await click(button('#work'));
    expect(cardTitles()).toEqual(['alpha', 'beta']);
    await click(button('Export ▾'));
    await click(menuItem('All notes (2)…'));
    expect(vi.mocked(exportNotesFile).mock.calls[1]!.slice(1)).toEqual(['Quillet notes', undefined]);
    expect(toastText()).toBe('Saved 2 notes.');
  });

  it('clears the selected tag once no note carries it, so every note shows again', async () => {
    const host = await openBoard(
      installBoardHost([note('alpha', { tags: ['work'] }), note('beta', { tags: ['home'] }), note('gamma')]),
    );
    const chips = () => [...document.querySelectorAll('.chip')].map((chip) => `${chip.textContent}:${chip.className}`);
    await click(button('#work'));
    expect(cardTitles()).toEqual(['alpha']);

    await click(screen.getByTitle('Delete note'));
    await click(button('OK'));
    expect(chips()).toEqual(['All:chip on', '#home:chip']);
    expect(cardTitles()).toEqual(['beta', 'gamma']);
    await click(button('+ New note'));
    expect(cardTitles()).toHaveLength(3);

    // Removed elsewhere (a note window, sync): the change event brings the tag's end.
    await click(button('#home'));
    host.notes = host.notes.map((stored) => ({ ...stored, tags: [] }));
    await act(async () => host.bridge.deliver('notes-changed', ''));
    await advance(RELOAD_GAP_MS);
    expect(document.querySelector('.tag-row')).toBeNull();
    expect(cardTitles()).toHaveLength(3);

    // A tag that comes back is not selected again by itself.
    host.notes[0] = { ...host.notes[0]!, tags: ['home'] };
    await act(async () => host.bridge.deliver('notes-changed', ''));
    await advance(RELOAD_GAP_MS);
    expect(chips()).toEqual(['All:chip on', '#home:chip']);
    expect(cardTitles()).toHaveLength(3);
  });

  it('closes a menu when the pointer leaves it', async () => {
    await openBoard(installBoardHost());
    await click(button('Import ▾'));
    await act(async () => {
      fireEvent.mouseLeave(screen.getByRole('menu'));
    });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(button('Import ▾').getAttribute('aria-expanded')).toBe('false');
  });

  it('opens one menu at a time, moves through it with the keys and closes on Escape or a press outside', async () => {
    await openBoard(installBoardHost([note('a')]));
    const focusedText = () => document.activeElement?.textContent;
    const key = async (name: string) => {
      await act(async () => {
        fireEvent.keyDown(document.activeElement!, { key: name });
      });
    };
    await click(button('Export ▾'));
    // The second entry is disabled while nothing is filtered, so the keys pass it by.
    expect(focusedText()).toBe('All notes (1)…');
    await key('ArrowDown');
    expect(focusedText()).toBe('All notes (1)…');

    await click(button('Import ▾'));
    expect(screen.getAllByRole('menu').map((menu) => menu.getAttribute('aria-label'))).toEqual(['Import ▾']);
    expect(button('Export ▾').getAttribute('aria-expanded')).toBe('false');
    const moves = [];
    for (const name of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'End', 'Home', 'ArrowUp']) {
      await key(name);
      moves.push(focusedText());
    }
    expect(moves).toEqual([
      'From Mac Stickies…',
      'From Windows Sticky Notes…',
      'From a Quillet file…',
      'From Windows Sticky Notes…',
      'From a Quillet file…',
      'From Windows Sticky Notes…',
    ]);
    await key('Escape');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focusedText()).toBe('Import ▾');

    await key('ArrowUp');
    expect(focusedText()).toBe('From Windows Sticky Notes…');
    await act(async () => {
      fireEvent.pointerDown(document.querySelector('.board-foot')!);
    });
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it.each([
    ['a cancel', () => Promise.resolve(null), null],
    [
      'a file module error',
      () => Promise.reject(new NoteFileError('There are no notes to export.')),
      'There are no notes to export.',
    ],
    ['a host error text', () => Promise.reject('Permission denied'), 'Could not save the file.'],
  ])('export with %s', async (_case, answer, toast) => {
    exported.answer = answer;
    await openBoard(installBoardHost([note('a')]));
    await click(button('Export ▾'));
    await click(menuItem('All notes (1)…'));
    expect(toastText()).toBe(toast);
  });

  it('keeps a toast 3,500 ms from its last new text', async () => {
    await openBoard(installBoardHost([note('a'), note('b', { tags: ['t'] })]));
    const exportAll = async () => {
      await click(button('Export ▾'));
      await click(menuItem('All notes (2)…'));
    };
    await exportAll();
    await advance(2000);
    // The same text again does not restart the timer.
    await exportAll();
    await advance(1499);
    expect(toastText()).toBe('Saved 2 notes.');
    await advance(1);
    expect(toastText()).toBeNull();

    await exportAll();
    await advance(2000);
    await click(button('#t'));
    await click(button('Export ▾'));
    await click(menuItem('Notes shown now (1)…'));
    await advance(3499);
    expect(toastText()).toBe('Saved 1 note.');
    await advance(1);
    expect(toastText()).toBeNull();
  });

  it('shows the coming-soon dialog and reads nothing', async () => {
    const host = await openBoard(installBoardHost());
    await click(button('Import ▾'));
    await click(menuItem('From Mac Stickies…'));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(dialogTexts()).toEqual([
      'Import is coming soon' +
        'A later version of Quillet will bring in your notes from the Stickies app on a Mac, ' +
        'so you can keep them all in one place.' +
        'Your notes will be read on this computer only. Nothing is uploaded.OK',
    ]);
    // A click inside the box keeps it; the backdrop closes it.
    await click(screen.getByRole('dialog'));
    await click(document.querySelector('.modal-backdrop')!);
    expect(dialogTexts()).toEqual([]);
    await click(button('Import ▾'));
    await click(menuItem('From Windows Sticky Notes…'));
    expect(dialogTexts()[0]).toContain('from the Sticky Notes app on Windows');
    await click(button('OK'));
    expect(dialogTexts()).toEqual([]);
    expect(commands(host, 'plugin:dialog|open', 'read_file_bytes')).toEqual([]);
  });
  it('opens the about dialog from the header and offers an update as its last child', async () => {
    const host = installBoardHost();
    host.update = { version: '0.2.0', currentVersion: '0.1.4', date: null, body: 'Faster.', rawJson: {}, rid: 1 };
    await openBoard(host);
    const board = document.querySelector('.board')!;
    expect(board.lastElementChild!.textContent).toBe(
      'Update availableQuillet 0.2.0 is ready to install.Faster.Install updateLater',
    );
    await click(button('About'));
    expect(screen.getByRole('dialog', { name: 'Quillet' }).textContent).toContain('Version 0.1.4');
    await act(async () => {
      fireEvent.keyDown(window, { key: 'Escape' });
    });
    expect(screen.queryByRole('dialog', { name: 'Quillet' })).toBeNull();
    await click(button('Later'));
    expect(dialogTexts()).toEqual([]);
  });
});

describe('board imports', () => {
  it('shows files handed over at start one after the other, in order', async () => {
    const host = installBoardHost([note('f1')]);
    host.files.set('/docs/nine.quillet', noteFileOf(9));
    host.files.set('C:\\docs\\eight.quillet', noteFileOf(8));
    host.pending = ['/docs/nine.quillet', 'C:\\docs\\eight.quillet', '/gone/missing.quillet'];
    await openBoard(host);

    const items = () => [...document.querySelectorAll('.preview-list li')].map((item) => item.textContent);
    expect(screen.getByRole('dialog').getAttribute('aria-labelledby')).toBe('imp-title');
    expect(document.querySelector('#imp-title')!.textContent).toBe('Import 9 notes?');
    expect(items()).toEqual([...Array.from({ length: 8 }, (_, index) => `note ${index + 1}`), '…and 1 more']);
    expect(dialogTexts()[0]).toContain('From nine.quillet');
    expect(dialogTexts()[0]).toContain(
      '1 of these is already in your notes, so it will be added as new copies. Your existing notes are not changed.',
    );

    await click(button('Cancel'));
    expect(document.querySelector('#imp-title')!.textContent).toBe('Import 8 notes?');
    expect(items()).toHaveLength(8);
    expect(dialogTexts()[0]).toContain('From eight.quillet');

    await click(document.querySelector('.modal-backdrop')!);
    expect(screen.getByRole('alertdialog').textContent).toBe(
      "Can't import that file" + 'missing.quillet' + 'This is not a Quillet file (it could not be opened as one).OK',
    );
    await click(button('OK'));
    expect(dialogTexts()).toEqual([]);
    expect(commands(host, 'save_note')).toEqual([]);
  });

  it('imports against the notes of the moment and says so', async () => {
    const host = installBoardHost([note('f1'), note('f2')]);
    host.files.set('/three.quillet', noteFileOf(3));
    host.pending = ['/three.quillet'];
    await openBoard(host);
    expect(dialogTexts()[0]).toContain('2 of these are already in your notes, so they will be added as new copies.');

    // Taken after the preview was shown: it gets a fresh id too.
    host.notes.push(note('f3'));
    await click(button('Import'));
    const saved = commands(host, 'save_note').map((args) => args.note as Note);
    expect(saved.map((n) => n.html)).toEqual(['note 1', 'note 2', 'note 3']);
    expect(saved.every((n) => !['f1', 'f2', 'f3'].includes(n.id))).toBe(true);
    // The file's notes carry the clock's time; each import is stamped after the version it copies.
    expect(saved.map((n) => n.updatedAt)).toEqual([1001, 1001, 1001]);
    expect(host.notes).toHaveLength(6);
    expect(cardTitles()).toHaveLength(6);
    expect(toastText()).toBe('Imported 3 notes.');
    expect(dialogTexts()).toEqual([]);
  });

  it('leaves the preview open without a toast when saving fails', async () => {
    const host = installBoardHost();
    host.files.set('/one.quillet', noteFileOf(1));
    host.pending = ['/one.quillet'];
    await openBoard(host);
    host.failing.add('save_note');
    await click(button('Import'));
    expect(document.querySelector('#imp-title')!.textContent).toBe('Import 1 note?');
    expect(toastText()).toBeNull();
  });

  it('takes the paths again on every "app-open-path" event', async () => {
    const host = await openBoard(installBoardHost());
    expect(host.bridge.subscriberCount('app-open-path')).toBe(1);
    host.files.set('/later.quillet', noteFileOf(1));
    host.pending = ['/later.quillet'];
    await act(async () => host.bridge.deliver('app-open-path', null));
    await settle();
    expect(document.querySelector('#imp-title')!.textContent).toBe('Import 1 note?');
    await click(button('Import'));
    expect(toastText()).toBe('Imported 1 note.');
    cleanup();
    expect(host.bridge.subscriberCount('app-open-path')).toBe(0);
  });

  it('takes a path handed over between the first take and the subscription', async () => {
    const host = installBoardHost();
    host.files.set('/between.quillet', noteFileOf(1));
    host.onTake = () => {
      host.onTake = undefined;
      // Arrives just after the start-up take has emptied the list, before anyone listens.
      queueMicrotask(() => host.pending.push('/between.quillet'));
    };
    await openBoard(host);
    expect(document.querySelector('#imp-title')!.textContent).toBe('Import 1 note?');
  });

  it.each([
    ['a host refusal', (host: BoardHost) => host.files.delete('/picked.quillet')],
    ['an open panel failure', (host: BoardHost) => host.failing.add('plugin:dialog|open')],
  ])('a file picked from the menu with %s shows an error without a name', async (_case, breakIt) => {
    const host = installBoardHost();
    host.pickedPath = '/picked.quillet';
    host.files.set('/picked.quillet', noteFileOf(1));
    breakIt(host);
    await openBoard(host);
    await click(button('Import ▾'));
    await click(menuItem('From a Quillet file…'));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(dialogTexts()).toEqual(["Can't import that fileThis file could not be read.OK"]);

    // A file handed over meanwhile waits for the error to be closed.
    host.files.set('/later.quillet', noteFileOf(1));
    host.pending = ['/later.quillet'];
    await act(async () => host.bridge.deliver('app-open-path', null));
    await settle();
    expect(dialogTexts()).toEqual(["Can't import that fileThis file could not be read.OK"]);
    await click(button('OK'));
    expect(document.querySelector('#imp-title')!.textContent).toBe('Import 1 note?');
  });

  it('shows a file handed over while the open panel was out again after the panel fails', async () => {
    const host = installBoardHost();
    let choose: (path: string) => void = () => undefined;
    host.pickedPath = new Promise((resolve) => (choose = resolve));
    await openBoard(host);
    await click(button('Import ▾'));
    await click(menuItem('From a Quillet file…'));
    host.files.set('/handed.quillet', noteFileOf(2));
    host.pending = ['/handed.quillet'];
    await act(async () => host.bridge.deliver('app-open-path', null));
    await settle();
    expect(document.querySelector('#imp-title')!.textContent).toBe('Import 2 notes?');

    // The host refuses to read the chosen file.
    await act(async () => choose('/refused.quillet'));
    await settle();
    expect(dialogTexts()).toEqual(["Can't import that fileThis file could not be read.OK"]);
    await click(button('OK'));
    expect(document.querySelector('#imp-title')!.textContent).toBe('Import 2 notes?');
  });

  const PICK_ERROR = "Can't import that fileThis file could not be read.OK";
  const heading = () => document.querySelector('#imp-title')?.textContent;

  // Keeps the open panel of "From a Quillet file…" out; the returned function makes it fail.
  async function pickWithPanelOut(host: BoardHost) {
    let fail: (reason: string) => void = () => undefined;
    host.pickedPath = new Promise((_resolve, reject) => (fail = reject));
    await click(button('Import ▾'));
    await click(menuItem('From a Quillet file…'));
    return async () => {
      await act(async () => fail('panel failed'));
      await settle();
    };
  }

  async function handOver(host: BoardHost, files: Record<string, Uint8Array>) {
    for (const [path, bytes] of Object.entries(files)) host.files.set(path, bytes);
    host.pending = Object.keys(files);
    await act(async () => host.bridge.deliver('app-open-path', null));
    await settle();
  }

  it.each([
    ['while the file is still being prepared', false],
    ['after the file was prepared', true],
  ])('shows the open panel failure, then a handed-over file prepared meanwhile, closed %s', async (_case, late) => {
    const host = await openBoard(installBoardHost());
    const failPanel = await pickWithPanelOut(host);
    const prepared = holdNext(host, 'list_notes');
    await handOver(host, { '/handed.quillet': noteFileOf(2), '/next.quillet': noteFileOf(1) });
    expect(dialogTexts()).toEqual([]);

    await failPanel();
    expect(dialogTexts()).toEqual([PICK_ERROR]);
    if (late) {
      await act(async () => prepared());
      await settle();
      expect(dialogTexts()).toEqual([PICK_ERROR]);
      await click(button('OK'));
    } else {
      await click(button('OK'));
      expect(dialogTexts()).toEqual([]);
      await act(async () => prepared());
      await settle();
    }
    expect(heading()).toBe('Import 2 notes?');
    await click(button('Cancel'));
    expect(heading()).toBe('Import 1 note?');
    await click(button('Cancel'));
    expect(dialogTexts()).toEqual([]);
  });

  it("queues a file's error that the open panel's failure covers, before the files after it", async () => {
    const host = await openBoard(installBoardHost());
    const failPanel = await pickWithPanelOut(host);
    await handOver(host, { '/broken.quillet': new Uint8Array([1, 2, 3]), '/next.quillet': noteFileOf(1) });
    const brokenError = "Can't import that filebroken.quillet";
    expect(dialogTexts()[0]).toContain(brokenError);

    await failPanel();
    expect(dialogTexts()).toEqual([PICK_ERROR]);
    await click(button('OK'));
    expect(dialogTexts()[0]).toContain(brokenError);
    await click(button('OK'));
    expect(heading()).toBe('Import 1 note?');
    await click(button('Cancel'));
    expect(dialogTexts()).toEqual([]);
  });

  it('does not show a preview again whose import ended while the open panel failure covered it', async () => {
    const host = await openBoard(installBoardHost());
    const failPanel = await pickWithPanelOut(host);
    await handOver(host, { '/one.quillet': noteFileOf(1) });
    const saved = holdNext(host, 'save_note');
    await click(button('Import'));

    await failPanel();
    expect(dialogTexts()).toEqual([PICK_ERROR]);
    await act(async () => saved());
    await settle();
    expect(toastText()).toBe('Imported 1 note.');
    expect(dialogTexts()).toEqual([PICK_ERROR]);
    await click(button('OK'));
    expect(dialogTexts()).toEqual([]);
    expect(host.notes).toHaveLength(1);
  });

  it('queues a picked file and imports it', async () => {
    const host = installBoardHost();
    host.pickedPath = '/picked.quillet';
    host.files.set('/picked.quillet', noteFileOf(2));
    await openBoard(host);
    await click(button('Import ▾'));
    await click(menuItem('From a Quillet file…'));
    expect(dialogTexts()[0]).toContain('From picked.quillet');
    await click(button('Import'));
    expect(cardTitles()).toEqual(['note 1', 'note 2']);
  });
});

describe('board windows and notes', () => {
  const layout = {
    b: { x: 900, y: 10, w: 300, h: 200, open: true },
    gone: { x: 0, y: 0, w: 300, h: 200, open: true },
    closed: { x: 5, y: 6, w: 300, h: 200, open: false },
    a: { x: 10, y: 20, w: 300, h: 200, open: true },
  };
  const notes = () => [note('a', { pinned: true }), note('b'), note('closed')];
  const opened = (host: BoardHost) => commands(host, 'open_note_window');

  it('reopens the windows open at the last run in layout order, clamped to the screen', async () => {
    const host = await openBoard(installBoardHost(notes(), layout));
    expect(opened(host)).toEqual([
      { id: 'b', alwaysOnTop: false, geo: { x: 700, y: 10, w: 300, h: 200 } },
      { id: 'a', alwaysOnTop: true, geo: { x: 10, y: 20, w: 300, h: 200 } },
    ]);
  });

  it('does not list the notes to reopen windows when none was open', async () => {
    const host = installBoardHost(notes(), { closed: layout.closed });
    await reopenOpenNotes();
    expect(host.calls.map(([cmd]) => cmd)).not.toContain('list_notes');
    expect(opened(host)).toEqual([]);
  });

  it('stops reopening at the first failure', async () => {
    const host = installBoardHost(notes(), layout);
    host.failingWindows.add('b');
    await openBoard(host);
    expect(opened(host).map((args) => args.id)).toEqual(['b']);
  });

  it('opens a note at its saved place even when it was closed, else where the host chooses', async () => {
    const host = installBoardHost([note('closed'), note('new')], { closed: layout.closed });
    await openBoard(host);
    await click(screen.getByRole('button', { name: 'Open “closed”' }));
    await act(async () => {
      fireEvent.doubleClick(document.querySelectorAll('.card')[1]!);
    });
    await settle();
    expect(opened(host)).toEqual([
      { id: 'closed', alwaysOnTop: false, geo: { x: 5, y: 6, w: 300, h: 200 } },
      { id: 'new', alwaysOnTop: false },
    ]);
  });

  it('creates a note and opens its window', async () => {
    const host = await openBoard(installBoardHost());
    await click(button('+ New note'));
    expect(host.notes).toHaveLength(1);
    expect(opened(host)).toEqual([{ id: host.notes[0]!.id, alwaysOnTop: false }]);
    expect(footer()).toMatch(/^1 note · /);
    expect(button('+ New note').title).toBe('New note (quick capture from anywhere: Ctrl+Shift+N)');
  });

  it('opens no window when the new note cannot be stored', async () => {
    const host = installBoardHost();
    host.failing.add('save_note');
    await openBoard(host);
    await click(button('+ New note'));
    expect(opened(host)).toEqual([]);
  });

  it.each([
    [false, { ctrlKey: true }, { metaKey: true }],
    [true, { metaKey: true }, { ctrlKey: true }],
  ])('keys with the command modifier (Mac: %s)', async (mac, command, other) => {
    platform.mac = mac;
    const host = await openBoard(installBoardHost());
    const press = async (key: string, modifiers: object) => {
      const event = new KeyboardEvent('keydown', { key, cancelable: true, ...modifiers });
      await act(async () => void window.dispatchEvent(event));
      await settle();
      return event.defaultPrevented;
    };
    expect(await press('n', other)).toBe(false);
    expect(await press('f', other)).toBe(false);
    expect(host.notes).toHaveLength(0);
    expect(await press('N', command)).toBe(true);
    expect(host.notes).toHaveLength(1);
    expect(await press('F', command)).toBe(true);
    expect(document.activeElement?.id).toBe('search');
  });

  it('deletes a note only after the confirmation', async () => {
    const host = await openBoard(installBoardHost([note('keep')]));
    await click(screen.getByTitle('Delete note'));
    expect(screen.getByRole('alertdialog').textContent).toBe("Delete this note? This can't be undone.CancelOK");
    expect(commands(host, 'delete_note')).toEqual([]);
    await click(button('Cancel'));
    expect(cardTitles()).toEqual(['keep']);
    expect(commands(host, 'delete_note')).toEqual([]);

    await click(screen.getByTitle('Delete note'));
    await click(button('OK'));
    expect(commands(host, 'delete_note')).toEqual([{ id: 'keep' }]);
    expect(cardTitles()).toEqual([]);
  });

  it('reloads on every change event and keeps the cards when a reload fails', async () => {
    const host = await openBoard(installBoardHost([note('a')]));
    host.notes.push(note('b', { updatedAt: 2 }));
    await act(async () => host.bridge.deliver('notes-changed', 'someone'));
    await settle();
    expect(cardTitles()).toEqual(['b', 'a']);
    host.failing.add('list_notes');
    host.notes = [];
    await act(async () => host.bridge.deliver('notes-changed', ''));
    await settle();
    expect(cardTitles()).toEqual(['b', 'a']);
  });

  it('folds a burst of change events into one more list after a pause; its own changes do not wait', async () => {
    const host = await openBoard(installBoardHost([note('a')]));
    const lists = () => commands(host, 'list_notes').length;
    const before = lists();
    const burst = async (from: number) =>
      act(async () => {
        for (let i = from; i < from + 10; i++) {
          host.notes.push(note(`n${i}`, { updatedAt: 1 + i }));
          host.bridge.deliver('notes-changed', 'sync');
        }
      });
    await burst(1);
    await settle();
    expect(lists() - before).toBe(1);
    await advance(RELOAD_GAP_MS - 1);
    expect(lists() - before).toBe(1);
    await advance(1);
    await settle();
    expect(lists() - before).toBe(2);
    expect(cardTitles()).toHaveLength(11);
    expect(cardTitles()[0]).toBe('n10');

    // A new note made here is listed without the pause that a burst under way has begun.
    await burst(11);
    await settle();
    await click(button('+ New note'));
    await settle();
    expect(lists() - before).toBe(4);
    expect(cardTitles()).toHaveLength(22);
  });
});
