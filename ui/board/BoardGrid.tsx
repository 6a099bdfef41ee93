import type { UIEvent } from 'react';

import type { Note } from '../notes/model';
import { NoteCard } from './NoteCard';
import { useGrowingCount } from './useGrowingCount';

export interface BoardGridProps {
  shown: Note[];
  // Changes with the search text or the selected tag, not with the notes: a reload keeps the cards mounted.
  listKey: string;
  hasNotes: boolean;
  shortcut: string;
  onOpen: (note: Note) => void;
  onDelete: (note: Note) => void;
}

export function BoardGrid({ shown, listKey, hasNotes, shortcut, onOpen, onDelete }: BoardGridProps) {
  const { mounted, nearEnd } = useGrowingCount(shown.length, listKey);
  const onScroll = (event: UIEvent<HTMLElement>) => {
    const grid = event.currentTarget;
    if (mounted < shown.length && grid.scrollTop + 3 * grid.clientHeight >= grid.scrollHeight) nearEnd();
  };
  return (
    <main className="grid" onScroll={onScroll}>
      {shown.slice(0, mounted).map((note) => (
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
