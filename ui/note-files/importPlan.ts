// Plans an import against the stored notes: a note whose id is taken gets a fresh one.
import { newId, type Note } from '../notes/model';
import { noteTitle } from '../notes/text';
import type { ParsedNoteFile } from './noteFileFormat';

export interface ImportItem {
  note: Note;
  renamed: boolean;
}

export interface ImportPlan {
  items: ImportItem[];
  count: number;
  renamedCount: number;
  titles: string[];
}

export function planImport(
  parsed: ParsedNoteFile,
  storedIds: Iterable<string>,
  makeId: () => string = () => newId(),
): ImportPlan {
  const taken = new Set(storedIds);
  const items = parsed.notes.map((note): ImportItem => {
    let item: ImportItem = { note, renamed: false };
    if (taken.has(note.id)) {
      let id = makeId();
      while (taken.has(id)) id = makeId();
      item = { note: { ...note, id }, renamed: true };
    }
    taken.add(item.note.id);
    return item;
  });
  return {
    items,
    count: items.length,
    renamedCount: items.filter((item) => item.renamed).length,
    titles: items.map((item) => noteTitle(item.note)),
  };
}
