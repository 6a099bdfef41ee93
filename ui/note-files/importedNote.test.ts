import { describe, expect, it } from 'vitest';

import { isFiniteValue, validateImportedNote } from './importedNote';
import { NoteFileError } from './noteFileError';

const stroke = (points: unknown[] = [[1, 2, 0.5]], extra: object = {}) => ({
  color: '#000',
  size: 2,
  points,
  ...extra,
});

describe('validateImportedNote', () => {
  it.each<[string, unknown, string]>([
    ['null', null, 'note 1 is not a note.'],
    ['zero', 0, 'note 1 is not a note.'],
    ['a string', 'n1', 'note 1 is not a note.'],
    ['an array', [], 'note 1 has no id.'],
    ['an empty id', { id: '' }, 'note 1 has no id.'],
    ['a numeric id', { id: 5 }, 'note 1 has no id.'],
    ['a numeric html', { id: 'a', html: 3 }, 'note 1: text is not valid.'],
    ['an object checklist', { id: 'a', checklist: {} }, 'note 1: checklist is not valid.'],
    ['a null checklist item', { id: 'a', checklist: [{ text: 'x' }, null] }, 'note 1: a checklist item is not valid.'],
    ['a checklist text number', { id: 'a', checklist: [{ text: 1 }] }, 'note 1: a checklist item is not valid.'],
    ['a string checklist item', { id: 'a', checklist: ['x'] }, 'note 1: a checklist item is not valid.'],
    ['string strokes', { id: 'a', strokes: 'ink' }, 'note 1: ink is not valid.'],
    ['a null stroke', { id: 'a', strokes: [null] }, 'note 1: an ink stroke is not valid.'],
    ['a number stroke', { id: 'a', strokes: [7] }, 'note 1: an ink stroke is not valid.'],
    ['a stroke colour number', { id: 'a', strokes: [stroke([], { color: 1 })] }, 'note 1: an ink stroke is not valid.'],
    ['a stroke size text', { id: 'a', strokes: [stroke([], { size: '2' })] }, 'note 1: an ink stroke is not valid.'],
    ['points an object', { id: 'a', strokes: [stroke([], { points: {} })] }, 'note 1: an ink stroke is not valid.'],
    ['a point of two numbers', { id: 'a', strokes: [stroke([[1, 2]])] }, 'note 1: an ink point is not valid.'],
    ['a point with null', { id: 'a', strokes: [stroke([[1, null, 1]])] }, 'note 1: an ink point is not valid.'],
    ['a point as object', { id: 'a', strokes: [stroke([{ 0: 1, 1: 2, 2: 3 }])] }, 'note 1: an ink point is not valid.'],
    // A bad point in the first stroke is found before a bad second stroke.
    ['point before next stroke', { id: 'a', strokes: [stroke([[1]]), null] }, 'note 1: an ink point is not valid.'],
    ['string tags', { id: 'a', tags: 'work' }, 'note 1: tags are not valid.'],
    ['html before checklist', { id: 'a', html: 1, checklist: 1 }, 'note 1: text is not valid.'],
    ['checklist before ink', { id: 'a', checklist: 1, strokes: 1 }, 'note 1: checklist is not valid.'],
    ['ink before tags', { id: 'a', strokes: 1, tags: 1 }, 'note 1: ink is not valid.'],
  ])('refuses %s', (_name, raw, message) => {
    expect(() => validateImportedNote(raw, 0)).toThrow(new NoteFileError(message));
  });

  it('counts notes from 1 and throws the module error kind', () => {
    const call = () => validateImportedNote({ id: 'a', html: 7 }, 2);
    expect(call).toThrow(NoteFileError);
    expect(call).toThrow('note 3: text is not valid.');
  });

  it('normalises a valid note: unknown colour, extra fields and null members', () => {
    const note = validateImportedNote(
      {
        id: 'a',
        html: null,
        color: 'Sun',
        title: 'dropped',
        checklist: [{ id: 'c1', text: 'milk', done: 1, extra: true }],
        strokes: [stroke([[1, 2, 0.5, 99]]), { color: 'red', size: 1e6, points: [] }],
        tags: ['x', 1],
        createdAt: 5,
        updatedAt: 6,
      },
      0,
    );
    expect(note).toEqual({
      id: 'a',
      html: '',
      checklist: [{ id: 'c1', text: 'milk', done: true }],
      strokes: [stroke([[1, 2, 0.5, 99]]), { color: 'red', size: 1e6, points: [] }],
      tags: ['x'],
      color: 'sun',
      pinned: false,
      collapsed: false,
      createdAt: 5,
      updatedAt: 6,
    });
  });

  it('keeps a palette colour', () => {
    expect(validateImportedNote({ id: 'a', color: 'slate' }, 0).color).toBe('slate');
  });
});

describe('isFiniteValue', () => {
  it.each<[unknown, boolean]>([
    [0, true],
    [-1.5, true],
    [Number.NaN, false],
    [Number.POSITIVE_INFINITY, false],
    ['1', false],
    [null, false],
  ])('%j gives %j', (value, expected) => {
    expect(isFiniteValue(value)).toBe(expected);
  });
});
