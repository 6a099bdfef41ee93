import { describe, expect, it } from 'vitest';

import { createNote, type Note } from '../notes/model';
import { canonicalNoteJson, changeHash, cyrb53 } from './canonical';

function inked(points: number[][]): Note {
  return createNote({
    id: 'n1',
    createdAt: 1,
    updatedAt: 2,
    strokes: [{ color: '#000', size: 2, points: points as Note['strokes'][number]['points'] }],
  });
}

function firstPoint(note: Note): number[] {
  return (JSON.parse(canonicalNoteJson(note)) as { strokes: { points: number[][] }[] }).strokes[0]!.points[0]!;
}

describe('canonical note', () => {
  it('writes the ten keys in order, drops others, rebuilds items and points, and makes flags booleans', () => {
    const note = {
      ...createNote({ id: 'n1', html: '<b>x</b>', tags: ['a'], createdAt: 1, updatedAt: 2 }),
      extra: 'dropped',
      pinned: 1,
      collapsed: '',
      checklist: [{ done: 'yes', text: 't', id: 'c1', more: 1 }],
      strokes: [{ points: [[1, 2, 0.5, 99]], size: 3, color: '#111', width: 9 }],
    } as unknown as Note;
    expect(canonicalNoteJson(note)).toBe(
      '{"id":"n1","html":"<b>x</b>","checklist":[{"id":"c1","text":"t","done":true}],' +
        '"strokes":[{"color":"#111","size":3,"points":[[1,2,0.5]]}],"tags":["a"],"color":"sun",' +
        '"pinned":true,"collapsed":false,"createdAt":1,"updatedAt":2}',
    );
  });

  it.each([
    [[1.234, 5.678, 0.1234], [1.23, 5.68, 0.123]],
    [[0.005, -0.005, 0.0005], [0.01, 0, 0.001]],
    [[-2.5 / 100, 2.5 / 100, -0.0025], [-0.02, 0.03, -0.002]],
  ])('rounds %j to %j, halves towards +infinity', (point, rounded) => {
    expect(firstPoint(inked([point]))).toEqual(rounded);
  });

  it('notes that differ only beyond the rounding share the JSON and the change hash', () => {
    const a = inked([[10.001, 20.004, 0.5001]]);
    const b = inked([[10.004, 19.996, 0.4996]]);
    expect(canonicalNoteJson(a)).toBe(canonicalNoteJson(b));
    expect(changeHash(a)).toBe(changeHash(b));
    expect(changeHash(inked([[10.02, 20, 0.5]]))).not.toBe(changeHash(a));
  });
});

describe('cyrb53', () => {
  it.each([
    ['abc', '1a05pgwyywk'],
    ['', 'wvjl67o803'],
  ])('%j gives %s', (text, hash) => {
    expect(cyrb53(text)).toBe(hash);
  });
});
