import { afterEach, describe, expect, it, vi } from 'vitest';

import { createNote, newId, normalizeNote, PALETTE, PALETTE_KEYS } from './model';

const NOW = 1_700_000_000_000;

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function atFixedTime() {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
}

describe('newId', () => {
  it('writes the prefix, the time in base 36, then up to five random digits', () => {
    atFixedTime();
    const random = vi.spyOn(Math, 'random');
    const time = NOW.toString(36);
    const cases: [number, string | undefined, string][] = [
      [0.5, undefined, `n${time}i`],
      [0.123456789, 'c', `c${time}${(0.123456789).toString(36).slice(2, 7)}`],
      [0, undefined, `n${time}`],
    ];
    for (const [fraction, prefix, id] of cases) {
      random.mockReturnValueOnce(fraction);
      expect(newId(prefix)).toBe(id);
    }
  });

  it('draws ids in the same millisecond that differ only in the random part', () => {
    atFixedTime();
    const a = newId();
    const b = newId();
    expect(a.slice(0, 1 + NOW.toString(36).length)).toBe(b.slice(0, 1 + NOW.toString(36).length));
    expect(a).not.toBe(b);
    expect(a).toMatch(/^n[0-9a-z]+$/);
  });
});

describe('palette', () => {
  it('lists seven keys in swatch order, each with its entry', () => {
    expect(PALETTE_KEYS).toEqual(['sun', 'peach', 'rose', 'mint', 'sky', 'lilac', 'slate']);
    expect(Object.keys(PALETTE)).toEqual(PALETTE_KEYS);
    expect(PALETTE.slate).toEqual({ label: 'Night', bg: '#2b3446', edge: '#46526b' });
  });
});

describe('createNote', () => {
  it('gives the ten fields in order with one clock reading for both times', () => {
    atFixedTime();
    const note = createNote();
    expect(Object.keys(note)).toEqual([
      'id', 'html', 'checklist', 'strokes', 'tags', 'color', 'pinned', 'collapsed', 'createdAt', 'updatedAt',
    ]);
    expect(note).toMatchObject({ html: '', checklist: [], strokes: [], tags: [], color: 'sun', pinned: false });
    expect(note.id).toMatch(/^n/);
    expect([note.createdAt, note.updatedAt]).toEqual([NOW, NOW]);
  });

  it('lets given fields, the id too, replace their defaults', () => {
    const note = createNote({ id: 'x1', color: 'mint', pinned: true, updatedAt: 5 });
    expect(note).toMatchObject({ id: 'x1', color: 'mint', pinned: true, updatedAt: 5 });
    expect(Object.keys(note)[0]).toBe('id');
  });
});

describe('normalizeNote', () => {
  it.each([['empty id', { id: '' }], ['numeric id', { id: 5 }], ['null', null], ['string', 'n1'], ['array', []]])(
    'gives nothing for %s',
    (_name, value) => {
      expect(normalizeNote(value)).toBeNull();
    },
  );

  it('repairs an object holding only an id', () => {
    atFixedTime();
    expect(normalizeNote({ id: 'a' })).toStrictEqual({
      id: 'a',
      html: '',
      checklist: [],
      strokes: [],
      tags: [],
      color: 'sun',
      pinned: false,
      collapsed: false,
      createdAt: NOW,
      updatedAt: NOW,
    });
  });

  it.each([
    ['Sun', 'sun'],
    [3, 'sun'],
    ['slate', 'slate'],
  ])('takes colour %j as %s', (color, expected) => {
    expect(normalizeNote({ id: 'a', color })?.color).toBe(expected);
  });

  it.each([
    [undefined, false],
    [null, false],
    [false, false],
    [0, false],
    ['', false],
    [2, true],
    ['false', true],
    [[], true],
    [{}, true],
  ])('reads the flag %j as %s', (value, expected) => {
    const note = normalizeNote({ id: 'a', pinned: value, collapsed: value });
    expect([note?.pinned, note?.collapsed]).toEqual([expected, expected]);
  });

  it('rebuilds checklist items and drops those without text', () => {
    const note = normalizeNote({
      id: 'a',
      checklist: [
        { text: ' Milk ' },
        { id: 7, text: 'eggs', done: 'no', extra: 1 },
        'a',
        null,
        { text: 4 },
        { id: '', text: 'x', done: 0 },
        { id: 'c1', text: 'y', done: true },
      ],
    });
    const items = note?.checklist ?? [];
    expect(items.map((item) => [item.text, item.done])).toEqual([
      [' Milk ', false],
      ['eggs', true],
      ['x', false],
      ['y', true],
    ]);
    expect(items[0]?.id).toMatch(/^c/);
    expect(items[1]?.id).toMatch(/^c/);
    expect(items.slice(2).map((item) => item.id)).toEqual(['', 'c1']);
    expect(Object.keys(items[1] ?? {})).toEqual(['id', 'text', 'done']);
  });

  it('draws a fresh checklist id on every normalisation of an item without one', () => {
    const stored = { id: 'a', checklist: [{ text: 't' }] };
    expect(normalizeNote(stored)?.checklist[0]?.id).not.toBe(normalizeNote(stored)?.checklist[0]?.id);
  });

  it('keeps string tags as they are, duplicates too, and strokes only as an array', () => {
    const strokes = [{ anything: true }];
    const note = normalizeNote({ id: 'a', tags: ['a', 1, 'a'], strokes });
    expect(note?.tags).toEqual(['a', 'a']);
    expect(note?.strokes).toBe(strokes);
    expect(normalizeNote({ id: 'a', strokes: 'line' })?.strokes).toEqual([]);
    expect(normalizeNote({ id: 'a', tags: 'work' })?.tags).toEqual([]);
  });

  it('takes numeric times over and replaces others with the current time', () => {
    atFixedTime();
    expect(normalizeNote({ id: 'a', createdAt: '2024-01-01', updatedAt: 10 })).toMatchObject({
      createdAt: NOW,
      updatedAt: 10,
    });
    expect(normalizeNote({ id: 'a', createdAt: 20, updatedAt: 10 })).toMatchObject({ createdAt: 20, updatedAt: 10 });
  });

  it('sanitises the body and drops fields the model does not define', () => {
    const note = normalizeNote({ title: 'T', html: '<b onclick="x()">Hi</b><img src=x>', id: 'a', x: 1 });
    expect(note?.html).toBe('<b>Hi</b>');
    expect(Object.keys(note ?? {})).toEqual([
      'id', 'html', 'checklist', 'strokes', 'tags', 'color', 'pinned', 'collapsed', 'createdAt', 'updatedAt',
    ]);
    expect(normalizeNote({ id: 'a', html: 5 })?.html).toBe('');
  });
});
