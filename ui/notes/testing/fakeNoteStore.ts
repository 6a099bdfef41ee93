// The note commands of a test host, over a list of notes that each change replaces.
import type { Note } from '../model';

export const NOT_A_NOTE_COMMAND = Symbol('not a note command');

export function answerNoteCommand(host: { notes: Note[] }, cmd: string, args: Record<string, unknown>): unknown {
  switch (cmd) {
    case 'list_notes':
      return structuredClone(host.notes);
    case 'get_note':
      return structuredClone(host.notes.find((note) => note.id === args.id) ?? null);
    case 'save_note': {
      const note = args.note as Note;
      host.notes = [...host.notes.filter((n) => n.id !== note.id), note];
      return null;
    }
    case 'delete_note':
      host.notes = host.notes.filter((n) => n.id !== args.id);
      return null;
    default:
      return NOT_A_NOTE_COMMAND;
  }
}
