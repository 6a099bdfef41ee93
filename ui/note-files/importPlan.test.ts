import { describe, expect, it } from 'vitest';

import { createNote, type Note } from '../notes/model';
import { planImport } from './importPlan';

const note = (id: string, html = ''): Note => createNote({ id, html, createdAt: 1, updatedAt: 2 });
const parsed = (...notes: Note[]) => ({ manifest: {}, notes });

// Hands out the given ids in turn.
const idsFrom = (...ids: string[]) => () => ids.shift() ?? 'exhausted';

describe('planImport', () => {
  it.each<[string, string[], string[], string[], string[], boolean[]]>([
    ['a stored id twice', ['a'], ['a', 'a'], ['x', 'y'], ['x', 'y'], [true, true]],
    ['a repeat within the file', [], ['a', 'a'], ['x'], ['a', 'x'], [false, true]],
    ['free ids', ['s'], ['a', 'b'], [], ['a', 'b'], [false, false]],
    ['a drawn id that is taken', ['a', 'x'], ['a', 'c'], ['x', 'y'], ['y', 'c'], [true, false]],
    // The first rename takes b before the file's own b comes up.
    ['a drawn id later in the file', ['a'], ['a', 'b'], ['b', 'y'], ['b', 'y'], [true, true]],
    ['a drawn id taken by an earlier rename', ['a', 'b'], ['a', 'b'], ['z', 'z', 'w'], ['z', 'w'], [true, true]],
  ])('%s', (_name, stored, fileIds, drawn, ids, renamed) => {
    const plan = planImport(parsed(...fileIds.map((id) => note(id))), stored, idsFrom(...drawn));
    expect(plan.items.map((item) => item.note.id)).toEqual(ids);
    expect(plan.items.map((item) => item.renamed)).toEqual(renamed);
    expect(plan.count).toBe(fileIds.length);
    expect(plan.renamedCount).toBe(renamed.filter(Boolean).length);
  });

  it('renames a shallow copy and keeps the unrenamed note itself', () => {
    const first = note('a', '<p>Groceries</p>');
    const second = note('b', '<p>Call Sam</p>');
    const plan = planImport(parsed(first, second), ['a'], idsFrom('n2'));
    expect(plan.items[0]!.note).toEqual({ ...first, id: 'n2' });
    expect(plan.items[0]!.note.checklist).toBe(first.checklist);
    expect(first.id).toBe('a');
    expect(plan.items[1]!.note).toBe(second);
    expect(plan.titles).toEqual(['Groceries', 'Call Sam']);
  });

  it('draws note ids by default', () => {
    const plan = planImport(parsed(note('a')), ['a']);
    expect(plan.items[0]!.note.id).toMatch(/^n[0-9a-z]+$/);
    expect(plan.items[0]!.note.id).not.toBe('a');
  });
});
