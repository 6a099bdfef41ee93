// Validation of one note read from a note file, before the note model's normaliser repairs it.
import { hasInkStrokeFields, isInkPoint } from '../notes/inkShape';
import { isJsonObject, normalizeNote, type Note } from '../notes/model';
import { NoteFileError } from './noteFileError';

export { isFiniteNumber as isFiniteValue } from '../notes/layout';

function isPresent(value: unknown): boolean {
  return value !== null && value !== undefined;
}

// The first fault found names the note by its place in the file (counted from 1).
function firstFault(note: unknown): string | null {
  if (!isJsonObject(note)) return ' is not a note.';
  if (typeof note.id !== 'string' || note.id === '') return ' has no id.';
  if (isPresent(note.html) && typeof note.html !== 'string') return ': text is not valid.';
  if (isPresent(note.checklist)) {
    if (!Array.isArray(note.checklist)) return ': checklist is not valid.';
    for (const item of note.checklist as unknown[]) {
      if (!isJsonObject(item) || typeof item.text !== 'string') return ': a checklist item is not valid.';
    }
  }
  if (isPresent(note.strokes)) {
    if (!Array.isArray(note.strokes)) return ': ink is not valid.';
    for (const stroke of note.strokes as unknown[]) {
      if (!hasInkStrokeFields(stroke)) return ': an ink stroke is not valid.';
      if (!stroke.points.every(isInkPoint)) return ': an ink point is not valid.';
    }
  }
  if (isPresent(note.tags) && !Array.isArray(note.tags)) return ': tags are not valid.';
  return null;
}

// The normalised note, or a NoteFileError naming the note's place and its first fault.
export function validateImportedNote(raw: unknown, index: number): Note {
  const fault = firstFault(raw);
  const note = fault === null ? normalizeNote(raw) : null;
  if (!note) throw new NoteFileError(`note ${index + 1}${fault ?? ' could not be read.'}`);
  return note;
}
