import { describe, expect, it } from 'vitest';

import { createNote } from '../notes/model';
import { exportAllEntry, exportShownEntry } from './exportEntries';

const older = createNote({ id: 'a', updatedAt: 1 });
const newer = createNote({ id: 'b', updatedAt: 2 });

describe('export entries', () => {
  it('exports every note in board order', () => {
    const entry = exportAllEntry([older, newer]);
    expect(entry).toMatchObject({ label: 'All notes (2)…', disabled: false, fileTitle: 'Quillet notes' });
    expect(entry.manifestTitle).toBeUndefined();
    expect(entry.notes.map((note) => note.id)).toEqual(['b', 'a']);
  });

  it.each([
    ['no filter', [older, newer], false, null, 'Notes shown now (same as all)', true, 'Quillet selection', undefined],
    ['a search', [newer], true, null, 'Notes shown now (1)…', false, 'Quillet selection', undefined],
    ['no match', [], true, null, 'Notes shown now (0)…', true, 'Quillet selection', undefined],
    ['a tag', [newer], true, 'work', 'Notes shown now (1)…', false, 'Quillet #work', '#work'],
  ])('the shown notes with %s', (_case, shown, filtered, tag, label, disabled, fileTitle, manifestTitle) => {
    const entry = exportShownEntry(shown, filtered, tag);
    expect(entry).toEqual({ label, disabled, notes: shown, fileTitle, ...(manifestTitle ? { manifestTitle } : {}) });
  });
});
