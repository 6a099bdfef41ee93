// The note window against a fake desktop host that keeps a real note list and answers the window commands.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, type FakeBridge } from '../host/testing/fakeBridge';
import { WINDOW_SOURCE_ID } from '../notes/bridge';
import { answerNoteCommand, NOT_A_NOTE_COMMAND } from '../notes/testing/fakeNoteStore';
import { createNote, type Note } from '../notes/model';
import { conflictCopy } from '../sync/merge';
import { NoteWindowView } from './NoteWindowView';
import { advance, button, click, editor, settle, type } from './testing/viewActions';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}

interface Host {
  bridge: FakeBridge;
  notes: Note[];
  // Every command with its arguments, in call order.
  calls: [string, unknown][];
  failing: Set<string>;
  inner: { width: number; height: number };
  outer: { x: number; y: number };
  scale: number;
  // The save panel's answer; null is a cancel.
  exportPath: string | null;
  // While set, saves are answered only once it resolves: a save still on its way.
  saveGate: Promise<void> | null;
  // The same for reads of the note.
  readGate: Promise<void> | null;
}

function installHost(notes: Note[]): Host {
  const host: Host = {
    bridge: undefined as unknown as FakeBridge,
    notes: structuredClone(notes),
    calls: [],
    failing: new Set(),
    inner: { width: 320, height: 340 },
    outer: { x: 10, y: 20 },
    scale: 1,
    exportPath: '/tmp/hi',
    saveGate: null,
    readGate: null,
  };
  host.bridge = installFakeBridge(async (cmd, args) => {
    host.calls.push([cmd, structuredClone(args)]);
    if (cmd === 'save_note' && host.saveGate) await host.saveGate;
    if (cmd === 'get_note' && host.readGate) await host.readGate;
    if (host.failing.has(cmd)) throw `${cmd} failed`;
    const a = args as Record<string, unknown>;
    const stored = answerNoteCommand(host, cmd, a);
    if (stored !== NOT_A_NOTE_COMMAND) return stored;
    switch (cmd) {
      case 'plugin:window|outer_position':
        return { ...host.outer };
      case 'plugin:window|inner_size':
        return { ...host.inner };
      case 'plugin:window|scale_factor':
        return host.scale;
      case 'plugin:dialog|save':
        return host.exportPath;
      default:
        return null;
    }
  });
  return host;
}

const commands = (host: Host, ...names: string[]) => host.calls.filter(([cmd]) => names.includes(cmd));
const saves = (host: Host) => commands(host, 'save_note').map(([, args]) => (args as { note: Note }).note);
const layoutWrites = (host: Host) => commands(host, 'set_layout_entry').map(([, args]) => args);

async function openView(host: Host, id = 'n1') {
  render(<NoteWindowView id={id} />);
  await settle();
  host.calls.length = 0;
}

async function deliverChange(host: Host, source: string) {
  await act(async () => host.bridge.deliver('notes-changed', source));
  await settle();
}

const base = createNote({ id: 'n1', html: '<b>hi</b>', tags: ['a'], createdAt: 1, updatedAt: 2 });

beforeAll(async () => {
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
  // Loaded once up front, so that the view's first-use loads resolve from the module cache.
  await Promise.all([
    import('../host/window'),
    import('../host/dpi'),
    import('../host/event'),
    import('../host/dialog'),
  ]);
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] });
  vi.setSystemTime(1000);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete window.hostBridge;
  document.title = '';
});

// Another window is active: the editor keeps the focus, but nothing is typed into it.
function inTheBack(): void {
  vi.spyOn(document, 'hasFocus').mockReturnValue(false);
}

describe('loading', () => {
  it('shows the stored note and its tags, and titles the page', async () => {
    const host = installHost([base]);
    await openView(host);
    expect(editor().innerHTML).toBe('<b>hi</b>');
    expect(screen.getByLabelText<HTMLInputElement>('Tags').value).toBe('#a');
    expect(document.title).toBe('Quillet note');
    expect(document.querySelector('.note')!.getAttribute('style')).toContain('--note-bg: #fff1a8');
  });

  it('shows the missing text for an unknown id, writes its layout entry, and stays missing', async () => {
    const host = installHost([]);
    render(<NoteWindowView id="n1" />);
    await settle();
    expect(document.body.textContent).toBe('This note was deleted.');
    expect(layoutWrites(host)).toEqual([{ id: 'n1', entry: { x: 10, y: 20, w: 320, h: 340, open: true } }]);
    host.notes = [base];
    await deliverChange(host, '');
    expect(document.querySelector('.note')).toBeNull();
    expect(screen.getByText('This note was deleted.')).toBeTruthy();
  });

  it('keeps its note when a reload no longer finds it', async () => {
    const host = installHost([base]);
    await openView(host);
    host.notes = [];
    await deliverChange(host, '');
    expect(editor().innerHTML).toBe('<b>hi</b>');
    expect(screen.queryByText('This note was deleted.')).toBeNull();
  });

  it('ignores its own saves and reloads on every other change', async () => {
    const host = installHost([base]);
    await openView(host);
    inTheBack();
    host.notes = [{ ...base, html: 'other', tags: ['x', 'y'] }];
    await deliverChange(host, WINDOW_SOURCE_ID);
    expect(commands(host, 'get_note')).toHaveLength(0);
    expect(editor().innerHTML).toBe('<b>hi</b>');
    for (const source of ['another-window', '']) {
      await deliverChange(host, source);
      expect(editor().innerHTML).toBe('other');
      expect(document.activeElement).toBe(editor());
      expect(screen.getByLabelText<HTMLInputElement>('Tags').value).toBe('#x #y');
    }
    expect(commands(host, 'get_note')).toHaveLength(2);
  });

  it('fills an empty editor with text that a reload brings, also while it has the focus', async () => {
    const host = installHost([{ ...base, html: '' }]);
    await openView(host);
    editor().focus();
    host.notes = [base];
    await deliverChange(host, 'board');
    expect(editor().innerHTML).toBe('<b>hi</b>');
  });

  it('leaves a focused editor alone on reload and merges the next keystroke with the reloaded note', async () => {
    const host = installHost([base]);
    await openView(host);
    editor().focus();
    await type('typed');
    host.notes = [{ ...base, color: 'mint' }];
    await deliverChange(host, 'board');
    expect(editor().innerHTML).toBe('typed');
    expect(document.querySelector('.note')!.getAttribute('style')).toContain('--note-bg: #ccf2d9');
    await type('typed more');
    await advance(350);
    expect(saves(host).map(({ html, color }) => ({ html, color }))).toEqual([{ html: 'typed more', color: 'mint' }]);
  });
});

describe('reloading while this window has changes the store may lack', () => {
  const endings: [string, () => Promise<void>][] = [
    ['the close button', () => click(button('Close (the note is kept)'))],
    ['unload', async () => {
      window.dispatchEvent(new Event('beforeunload'));
      await settle();
    }],
    ['a colour change', async () => {
      await click(button('Colour'));
      await click(button('Mint'));
    }],
  ];

  it.each(endings)('keeps typing that waits for its save, and %s stores it', async (_name, end) => {
    const host = installHost([base]);
    await openView(host);
    await type('first words last words');
    await deliverChange(host, 'another-window');
    expect(editor().innerHTML).toBe('first words last words');
    await end();
    expect(saves(host).at(-1)).toMatchObject({ html: 'first words last words' });
    await advance(350);
    expect(host.notes[0]).toMatchObject({ html: 'first words last words' });
  });

  it("keeps its typing and the other page's change when its save is still on its way", async () => {
    const host = installHost([base]);
    await openView(host);
    let answer = () => {};
    host.saveGate = new Promise((resolve) => (answer = resolve));
    await type('typed');
    await advance(350);
    // Listed before the typing's save landed, with another page's colour.
    host.notes = [{ ...base, color: 'mint', updatedAt: 3 }];
    await deliverChange(host, 'board');
    expect(editor().innerHTML).toBe('typed');
    expect(document.querySelector('.note')!.getAttribute('style')).toContain('--note-bg: #ccf2d9');
    host.saveGate = null;
    answer();
    await settle();
    expect(saves(host).map(({ html, color }) => ({ html, color }))).toEqual([
      { html: 'typed', color: 'sun' },
      { html: 'typed', color: 'mint' },
    ]);
    expect(host.notes[0]).toMatchObject({ html: 'typed', color: 'mint' });
  });

  it('takes the stored text once its own save is answered, in an editor made anew', async () => {
    const host = installHost([base]);
    await openView(host);
    await type('mine');
    await advance(350);
    inTheBack();
    const before = editor();
    await deliverChange(host, 'another-note');
    // Nothing changed in the store: the editor and its undo history stay.
    expect(editor()).toBe(before);
    host.notes = [{ ...base, html: 'theirs' }];
    await deliverChange(host, 'board');
    expect(editor().innerHTML).toBe('theirs');
    expect(editor()).not.toBe(before);
  });

  it('folds the changes that come while it reads the note into one more read, which shows the latest', async () => {
    const host = installHost([base]);
    await openView(host);
    let answer = () => {};
    host.readGate = new Promise((resolve) => (answer = resolve));
    for (const html of ['one', 'two', 'three']) {
      host.notes = [{ ...base, html }];
      await deliverChange(host, 'board');
    }
    host.readGate = null;
    answer();
    await settle();
    expect(commands(host, 'get_note')).toHaveLength(2);
    expect(editor().innerHTML).toBe('three');
  });

  it('keeps typed tag text until it is stored, then takes tags changed elsewhere', async () => {
    const host = installHost([base]);
    await openView(host);
    const tags = () => screen.getByLabelText<HTMLInputElement>('Tags');
    tags().focus();
    fireEvent.change(tags(), { target: { value: '#a #half-typ' } });
    host.notes = [{ ...base, tags: ['b'] }];
    await deliverChange(host, 'board');
    expect(tags().value).toBe('#a #half-typ');
    await advance(350);
    expect(host.notes[0]).toMatchObject({ tags: ['a', 'half-typ'] });
    host.notes = [{ ...base, tags: ['b'] }];
    await deliverChange(host, 'board');
    expect(tags().value).toBe('#b');
  });
});

describe("another writer's text", () => {
  // The caret as a count of the editor's characters before it, or null when it is not in the editor.
  function caretIn(element: HTMLElement): number | null {
    const selection = getSelection();
    if (!selection?.focusNode || !element.contains(selection.focusNode)) return null;
    const before = document.createRange();
    before.setStart(element, 0);
    before.setEnd(selection.focusNode, selection.focusOffset);
    return before.toString().length;
  }

  function putCaret(element: HTMLElement, offset: number) {
    element.focus();
    getSelection()!.collapse(element.firstChild, offset);
  }

  it.each([
    ['nothing was typed', '', 'hello there world', 8],
    ['the typing is stored', 'hello world', 'hello there world', 8],
    ['the caret was past the new end', '', 'hi', 2],
  ])('replaces the focused editor of the front window when %s, keeping its caret', async (_n, typed, theirs, caret) => {
    const host = installHost([{ ...base, html: 'hello world' }]);
    await openView(host);
    if (typed) {
      await type(typed);
      await advance(350);
    }
    const before = editor();
    putCaret(before, 8);
    host.notes = [{ ...base, html: theirs, updatedAt: 5 }];
    await deliverChange(host, 'board');
    expect(editor().innerHTML).toBe(theirs);
    // Made anew, so undo cannot reach back into the text it replaced.
    expect(editor()).not.toBe(before);
    expect(document.activeElement).toBe(editor());
    expect(caretIn(editor())).toBe(caret);
    await advance(350);
    expect(host.notes).toEqual([{ ...base, html: theirs, updatedAt: 5 }]);
  });

  const theirs = { ...base, html: 'theirs', updatedAt: 5 };
  it.each<[string, Note[], Note[]]>([
    ['changed the text', [theirs], [conflictCopy(theirs)]],
    ['changed another note', [base, { ...base, id: 'n2', html: 'other' }], []],
    ['changed the colour', [{ ...base, color: 'mint', updatedAt: 5 }], []],
  ])('keeps typing that waits for its save when another writer %s; copies only text', async (_n, stored, copies) => {
    const host = installHost([base]);
    await openView(host);
    editor().focus();
    await type('mine');
    host.notes = structuredClone(stored);
    await deliverChange(host, 'board');
    // A second reload of the same text makes no second copy.
    await deliverChange(host, 'board');
    expect(editor().innerHTML).toBe('mine');
    await advance(350);
    expect(saves(host).filter((note) => note.id !== 'n1')).toEqual(copies);
    const kept = host.notes.find((note) => note.id === 'n1')!;
    expect(kept.html).toBe('mine');
    // Stamped after the version it replaces, so the sync takes it for the later one.
    expect(kept.updatedAt).toBeGreaterThan(stored[0]!.updatedAt);
  });

  it('makes no copy of its own save that the store holds before the save is answered', async () => {
    const host = installHost([base]);
    await openView(host);
    let answer = () => {};
    host.saveGate = new Promise((resolve) => (answer = resolve));
    await type('first');
    await advance(350);
    await type('first second');
    // The store has written the first save; its answer has not come yet.
    host.notes = [{ ...base, html: 'first', updatedAt: 1000 }];
    await deliverChange(host, 'another-note');
    host.saveGate = null;
    answer();
    await advance(350);
    expect(saves(host).map((note) => [note.id, note.html])).toEqual([
      ['n1', 'first'],
      ['n1', 'first second'],
    ]);
  });
});

describe('saving steady typing and failed saves', () => {
  it('sends steady typing 500 ms after its first key, one save at a time', async () => {
    const host = installHost([base]);
    await openView(host);
    let answer = () => {};
    host.saveGate = new Promise((resolve) => (answer = resolve));
    for (let key = 1; key <= 20; key++) {
      await type('x'.repeat(key));
      await advance(100);
    }
    expect(saves(host).map((note) => note.html)).toEqual(['xxxxx']);
    host.saveGate = null;
    answer();
    await settle();
    expect(saves(host).map((note) => note.html)).toEqual(['xxxxx', 'x'.repeat(20)]);
  });

  it('marks the note, and stores it once the store takes it again, without more typing', async () => {
    const host = installHost([base]);
    await openView(host);
    host.failing.add('save_note');
    await type('kept');
    await advance(350);
    expect(screen.getByRole('status').textContent).toBe('Not saved: save_note failed. Trying again…');
    await advance(999);
    expect(saves(host)).toHaveLength(1);
    await advance(1);
    expect(saves(host)).toHaveLength(2);
    host.failing.delete('save_note');
    await advance(2000);
    expect(host.notes[0]).toMatchObject({ html: 'kept' });
    expect(screen.queryByRole('status')).toBeNull();
    await advance(20_000);
    expect(saves(host)).toHaveLength(3);
  });

  it('keeps the window open when the close button cannot save, with the reason shown', async () => {
    const host = installHost([base]);
    await openView(host);
    host.failing.add('save_note');
    await type('kept');
    await click(button('Close (the note is kept)'));
    expect(commands(host, 'plugin:window|close')).toEqual([]);
    expect(screen.getByRole('status').textContent).toBe('Not saved: save_note failed. Trying again…');
  });
});

describe('saving', () => {
  it('saves typing once after 350 ms of quiet, with the latest text and time', async () => {
    const host = installHost([base]);
    await openView(host);
    await type('a');
    await advance(100);
    await type('ab<script>x</script>');
    await advance(349);
    expect(saves(host)).toEqual([]);
    await advance(1);
    expect(saves(host)).toEqual([{ ...base, html: 'ab', updatedAt: 1100 }]);
    // The editor keeps what the user made; only the stored value is sanitised.
    expect(editor().innerHTML).toBe('ab<script>x</script>');
  });

  const immediate: [string, () => Promise<void>, Partial<Note>][] = [
    ['a colour', async () => {
      await click(button('Colour'));
      await click(button('Night'));
    }, { color: 'slate' }],
    ['pinning', () => click(button('Keep on top')), { pinned: true }],
    ['collapsing', () => click(button('Collapse')), { collapsed: true }],
    ['adding a checklist item', () => click(button('Add a checklist item')), {}],
    ['leaving the tag field', async () => {
      const tags = screen.getByLabelText('Tags');
      fireEvent.change(tags, { target: { value: '#Trip, trip #Work' } });
      await act(async () => fireEvent.blur(tags));
    }, { tags: ['trip', 'work'], updatedAt: 1002 }],
  ];

  it.each(immediate)('saves %s at once, replacing a pending text save', async (_name, action, fields) => {
    const host = installHost([base]);
    await openView(host);
    await type('pending');
    await action();
    const [saved, ...rest] = saves(host);
    expect(rest).toEqual([]);
    // Typed and changed at the same clock reading: the second change is stamped one after the first.
    expect(saved).toMatchObject({ html: 'pending', updatedAt: 1001, ...fields });
    await advance(350);
    expect(saves(host)).toHaveLength(1);
  });

  it('saves a tag field left unchanged, moving the time', async () => {
    const host = installHost([base]);
    await openView(host);
    vi.setSystemTime(5000);
    await act(async () => fireEvent.blur(screen.getByLabelText('Tags')));
    expect(saves(host)).toEqual([{ ...base, updatedAt: 5000 }]);
  });

  it('stamps an edit after the stored time when the clock is behind it', async () => {
    const host = installHost([{ ...base, updatedAt: 9000 }]);
    await openView(host);
    await click(button('Keep on top'));
    expect(saves(host)).toEqual([{ ...base, pinned: true, updatedAt: 9001 }]);
  });

  it('pins the window through the host', async () => {
    const host = installHost([base]);
    await openView(host);
    await click(button('Keep on top'));
    await click(button('Unpin (stop keeping on top)'));
    expect(commands(host, 'plugin:window|set_always_on_top').map(([, args]) => args)).toEqual([
      { value: true },
      { value: false },
    ]);
  });

  it('saves the note on unload', async () => {
    const host = installHost([base]);
    await openView(host);
    await type('last words');
    window.dispatchEvent(new Event('beforeunload'));
    await settle();
    expect(saves(host)).toMatchObject([{ html: 'last words' }]);
  });
});

describe('checklist', () => {
  const items = [
    { id: 'c1', text: '', done: false },
    { id: 'c2', text: 'milk', done: false },
    { id: 'c3', text: '', done: false },
  ];
  const field = (id: string) => document.getElementById(`check-${id}`) as HTMLInputElement;

  async function key(id: string, name: string) {
    field(id).focus();
    await act(async () => fireEvent.keyDown(field(id), { key: name }));
    await advance(0);
  }

  it('adds an item at the end on Enter and focuses it', async () => {
    const host = installHost([{ ...base, checklist: items }]);
    await openView(host);
    await key('c1', 'Enter');
    const saved = saves(host)[0]!.checklist;
    expect(saved.slice(0, 3)).toEqual(items);
    expect(saved[3]).toMatchObject({ text: '', done: false });
    expect(document.activeElement).toBe(field(saved[3]!.id));
  });

  it.each([
    ['the first item stays put', 'c1', 'c1'],
    ['a later item moves the focus to the one before', 'c3', 'c2'],
  ])('Backspace in an empty field removes the item: %s', async (_name, removed, focused) => {
    const host = installHost([{ ...base, checklist: items }]);
    await openView(host);
    const before = field(focused);
    await key(removed, 'Backspace');
    expect(saves(host)[0]!.checklist.map((item) => item.id)).toEqual(
      items.map((item) => item.id).filter((id) => id !== removed),
    );
    expect(document.activeElement === before).toBe(removed !== focused);
  });

  it('saves ticks and removals at once and item text after quiet', async () => {
    const host = installHost([{ ...base, checklist: items }]);
    await openView(host);
    await act(async () => fireEvent.click(screen.getByLabelText('Done: milk')));
    expect(saves(host).at(-1)!.checklist[1]).toEqual({ id: 'c2', text: 'milk', done: true });
    expect(document.querySelectorAll('.checklist li.done')).toHaveLength(1);
    await click(screen.getAllByTitle('Remove item')[0]!);
    expect(saves(host).at(-1)!.checklist.map((item) => item.id)).toEqual(['c2', 'c3']);
    fireEvent.change(field('c3'), { target: { value: 'eggs' } });
    expect(saves(host)).toHaveLength(2);
    await advance(350);
    expect(saves(host).at(-1)!.checklist[1]).toEqual({ id: 'c3', text: 'eggs', done: false });
  });
});

describe('window geometry', () => {
  it('writes the entry once subscribed and once 400 ms after the last move or resize', async () => {
    const host = installHost([base]);
    render(<NoteWindowView id="n1" />);
    await settle();
    expect(layoutWrites(host)).toEqual([{ id: 'n1', entry: { x: 10, y: 20, w: 320, h: 340, open: true } }]);
    host.outer = { x: 50, y: 60 };
    host.bridge.deliver('host:window-moved', { x: 50, y: 60 });
    await advance(300);
    host.inner = { width: 400, height: 500 };
    host.bridge.deliver('host:window-resized', { width: 400, height: 500 });
    await advance(399);
    expect(layoutWrites(host)).toHaveLength(1);
    await advance(1);
    expect(layoutWrites(host)[1]).toEqual({ id: 'n1', entry: { x: 50, y: 60, w: 400, h: 500, open: true } });
  });

  it.each([
    ['scale 1', 1, { width: 300, height: 500 }, { width: 300, height: 500 }],
    ['scale 2', 2, { width: 640, height: 680 }, { width: 320, height: 340 }],
    ['a short window', 2, { width: 640, height: 100 }, { width: 320, height: 160 }],
  ])('collapses to 44 and expands to the height before, at least 160 (%s)', async (_name, scale, inner, expanded) => {
    const host = installHost([base]);
    host.scale = scale;
    host.inner = inner;
    await openView(host);
    await click(button('Collapse'));
    host.inner = { width: inner.width, height: 44 * scale };
    await click(button('Expand'));
    expect(commands(host, 'plugin:window|set_size').map(([, args]) => args)).toEqual([
      { width: expanded.width, height: 44, unit: 'logical' },
      { ...expanded, unit: 'logical' },
    ]);
  });

  it('expands a note that opened collapsed to 340', async () => {
    const host = installHost([{ ...base, collapsed: true }]);
    host.inner = { width: 320, height: 44 };
    await openView(host);
    expect(document.querySelector('.note-bar-title')!.textContent).toBe('hi');
    await click(button('Expand'));
    expect(commands(host, 'plugin:window|set_size').map(([, args]) => args)).toEqual([
      { width: 320, height: 340, unit: 'logical' },
    ]);
  });
});

describe('close, export and delete', () => {
  it('saves, marks the entry closed with the geometry from before a recent move, then closes', async () => {
    const host = installHost([base]);
    await openView(host);
    host.outer = { x: 99, y: 99 };
    host.bridge.deliver('host:window-moved', { x: 99, y: 99 });
    await advance(100);
    await click(button('Close (the note is kept)'));
    await advance(1000);
    expect(host.calls.map(([cmd]) => cmd)).toEqual(['save_note', 'set_layout_entry', 'plugin:window|close']);
    expect(layoutWrites(host)).toEqual([{ id: 'n1', entry: { x: 10, y: 20, w: 320, h: 340, open: false } }]);
  });

  it.each(['save_note', 'set_layout_entry'])('stays open when %s fails', async (failing) => {
    const host = installHost([base]);
    await openView(host);
    host.failing.add(failing);
    await click(button('Close (the note is kept)'));
    expect(commands(host, 'plugin:window|close')).toEqual([]);
  });

  it('deletes only after OK, and then stores nothing more', async () => {
    const host = installHost([base]);
    await openView(host);
    await click(button('Delete note'));
    expect(screen.getByRole('alertdialog').textContent).toContain("Delete this note? This can't be undone.");
    await click(screen.getByText('Cancel'));
    await click(button('Delete note'));
    await act(async () => fireEvent.keyDown(screen.getByText('OK'), { key: 'Escape' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(host.calls).toEqual([]);
    await type('pending');
    await click(button('Delete note'));
    await click(screen.getByText('OK'));
    expect(commands(host, 'delete_note').map(([, args]) => args)).toEqual([{ id: 'n1' }]);
    await type('after');
    host.bridge.deliver('host:window-moved', { x: 1, y: 1 });
    await advance(1000);
    window.dispatchEvent(new Event('beforeunload'));
    await settle();
    expect(commands(host, 'save_note', 'set_layout_entry')).toEqual([]);
  });

  describe('in a collapsed window', () => {
    const sizes = (host: Host) => commands(host, 'plugin:window|set_size').map(([, args]) => args);
    const expanded = { width: 320, height: 340, unit: 'logical' };
    const collapsed = { width: 320, height: 44, unit: 'logical' };

    async function openCollapsed() {
      const host = installHost([{ ...base, collapsed: true }]);
      host.inner = { width: 320, height: 44 };
      await openView(host);
      return host;
    }

    it('opens the window for the delete question, and closes it again on Cancel', async () => {
      const host = await openCollapsed();
      await click(button('Delete note'));
      expect(sizes(host)).toEqual([expanded]);
      expect(screen.getByRole('alertdialog').textContent).toContain("Delete this note? This can't be undone.");
      host.inner = { width: 320, height: 340 };
      await click(screen.getByText('Cancel'));
      expect(sizes(host)).toEqual([expanded, collapsed]);
      expect(commands(host, 'delete_note')).toEqual([]);
      expect(document.querySelector('.note')!.classList.contains('collapsed')).toBe(true);
    });

    it.each([
      ['stays open when the deletion is under way', false, [expanded]],
      ['closes again when the deletion fails', true, [expanded, collapsed]],
    ])('after OK the window %s', async (_name, fails, expected) => {
      const host = await openCollapsed();
      if (fails) host.failing.add('delete_note');
      await click(button('Delete note'));
      await click(screen.getByText('OK'));
      expect(commands(host, 'delete_note').map(([, args]) => args)).toEqual([{ id: 'n1' }]);
      expect(sizes(host)).toEqual(expected);
    });

    it('opens the window for an export failure message', async () => {
      const host = await openCollapsed();
      host.failing.add('write_file_bytes');
      await click(button('Export this note as a Quillet file…'));
      expect(screen.getByRole('dialog').textContent).toContain('Could not save the file.');
      expect(sizes(host)).toEqual([expanded]);
      await click(screen.getByText('OK'));
      expect(sizes(host)).toEqual([expanded, collapsed]);
    });
  });

  it('saves again after a failed deletion, but no longer its geometry', async () => {
    const host = installHost([base]);
    await openView(host);
    host.failing.add('delete_note');
    await click(button('Delete note'));
    await click(screen.getByText('OK'));
    await type('kept');
    host.bridge.deliver('host:window-moved', { x: 1, y: 1 });
    await advance(1000);
    expect(saves(host)).toMatchObject([{ html: 'kept' }]);
    expect(layoutWrites(host)).toEqual([]);
  });

  it('saves, then writes a one-note file, and shows nothing', async () => {
    const host = installHost([base]);
    await openView(host);
    await click(button('Export this note as a Quillet file…'));
    expect(host.calls.map(([cmd]) => cmd)).toEqual(['save_note', 'plugin:dialog|save', 'write_file_bytes']);
    expect(commands(host, 'plugin:dialog|save')[0]![1]).toMatchObject({ defaultPath: 'hi.quillet' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['a native write failure', 'write_file_bytes'],
    ['a save failure', 'save_note'],
  ])('shows a message for %s on export', async (_name, failing) => {
    const host = installHost([base]);
    await openView(host);
    host.failing.add(failing);
    await click(button('Export this note as a Quillet file…'));
    expect(screen.getByRole('dialog').textContent).toContain('Could not save the file.');
    await click(screen.getByText('OK'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('does nothing more when the save panel is cancelled', async () => {
    const host = installHost([base]);
    host.exportPath = null;
    await openView(host);
    await click(button('Export this note as a Quillet file…'));
    expect(host.calls.map(([cmd]) => cmd)).toEqual(['save_note', 'plugin:dialog|save']);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('ink', () => {
  const canvas = () => screen.getByLabelText('Ink layer');

  async function tap(x: number, y: number) {
    await act(async () => {
      fireEvent.pointerDown(canvas(), { pointerId: 1, clientX: x, clientY: y, buttons: 1 });
      fireEvent.pointerUp(canvas(), { pointerId: 1, clientX: x, clientY: y });
    });
  }

  it.each([
    ['a light note', 'sun', '#1d2433'],
    ['the dark note', 'slate', '#f4f6fb'],
  ] as const)('stores the first pen colour on %s as %s', async (_name, color, stored) => {
    const host = installHost([{ ...base, color }]);
    await openView(host);
    await click(button('Pen (draw or write by hand)'));
    expect(canvas().getAttribute('class')).toBe('ink-layer ink-pen');
    await tap(5, 6);
    expect(saves(host)).toMatchObject([{ strokes: [{ color: stored, size: 4, points: [[5, 6, 0.5]] }] }]);
  });

  it('undoes at most the last 50 ink changes', async () => {
    const host = installHost([base]);
    await openView(host);
    await click(button('Pen (draw or write by hand)'));
    for (let i = 0; i < 60; i++) await tap(i, i);
    const undo = button('Undo last ink change') as HTMLButtonElement;
    for (let i = 0; i < 55; i++) await act(async () => fireEvent.click(undo));
    expect(undo.disabled).toBe(true);
    expect(saves(host)).toHaveLength(110);
    expect(saves(host).at(-1)!.strokes.map((stroke) => stroke.points[0]![0])).toEqual([...Array(10).keys()]);
  });

  it('makes the content box as tall as the ink, and 120 px past the pointer while drawing low', async () => {
    const stroke = { color: '#1d2433', size: 4, points: [[0, 300, 0.5]] as [number, number, number][] };
    const host = installHost([{ ...base, strokes: [stroke] }]);
    await openView(host);
    const content = document.querySelector<HTMLElement>('.note-content')!;
    expect(content.style.minHeight).toBe('max(100%, 372px)');
    await click(button('Eraser (removes whole strokes)'));
    await tap(0, 300);
    expect(saves(host)).toMatchObject([{ strokes: [] }]);
    expect(content.style.minHeight).toBe('max(100%, 0px)');
    // The layer has no height here, so every sample lies in its bottom zone.
    await click(button('Pen (draw or write by hand)'));
    await act(async () => {
      fireEvent.pointerDown(canvas(), { pointerId: 2, clientX: 0, clientY: 0, buttons: 1 });
      fireEvent.pointerMove(canvas(), { pointerId: 2, clientX: 0, clientY: 50 });
      fireEvent.pointerUp(canvas(), { pointerId: 2, clientX: 0, clientY: 50 });
    });
    expect(content.style.minHeight).toBe('max(100%, 170px)');
    await act(async () => fireEvent.click(button('Undo last ink change')));
    expect(saves(host).at(-1)!.strokes).toEqual([]);
    expect(content.style.minHeight).toBe('max(100%, 170px)');
  });
});
