import type { Note } from '../notes/model';
import { NoteCard } from './NoteCard';

export interface BoardGridProps {
  shown: Note[];
  hasNotes: boolean;
  shortcut: string;
  onOpen: (note: Note) => void;
  onDelete: (note: Note) => void;
}

export function BoardGrid({ shown, hasNotes, shortcut, onOpen, onDelete }: BoardGridProps) {
  return (
    <main className="grid">
      {shown.map((note) => (
        <NoteCard key={note.id} note={note} onOpen={onOpen} onDelete={onDelete} />
      ))}
      {shown.length === 0 && (
        <div className="empty">
          {hasNotes ? (
            'No notes match that search.'
          ) : (
            <>
              <p className="strong">No notes yet.</p>
              <p>
                Click <b>+ New note</b>, or press <kbd>{shortcut}</kbd> from any app to jot something down.
              </p>
            </>
          )}
        </div>
      )}
    </main>
  );
}
