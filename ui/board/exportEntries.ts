// The export menu's two entries and what each one writes.
import type { Note } from '../notes/model';
import { sortNotesForBoard } from '../notes/text';

export interface ExportEntry {
  label: string;
  disabled: boolean;
  notes: Note[];
  fileTitle: string;
  manifestTitle?: string;
}

export function exportAllEntry(notes: readonly Note[]): ExportEntry {
  return {
    label: `All notes (${notes.length})…`,
    disabled: false,
    notes: sortNotesForBoard(notes),
    fileTitle: 'Quillet notes',
  };
}

export function exportShownEntry(shown: Note[], filtered: boolean, tag: string | null): ExportEntry {
  const label = filtered ? `Notes shown now (${shown.length})…` : 'Notes shown now (same as all)';
  const titles = tag ? { fileTitle: `Quillet #${tag}`, manifestTitle: `#${tag}` } : { fileTitle: 'Quillet selection' };
  return { label, disabled: !filtered || shown.length === 0, notes: shown, ...titles };
}
