// Every note, reloaded on each change of the store; a failed reload keeps the cards as they are.
import { useCallback, useEffect, useRef, useState } from 'react';

import { listNotes, onNotesChanged } from '../notes/bridge';
import type { Note } from '../notes/model';

export interface BoardNotes {
  notes: Note[];
  reloadNotes: () => Promise<void>;
}

export function useBoardNotes(): BoardNotes {
  const [notes, setNotes] = useState<Note[]>([]);
  const requested = useRef(0);
  const applied = useRef(0);

  // An answer older than one already shown is dropped, so overlapping reloads end on the newest list.
  const reloadNotes = useCallback(async () => {
    const ticket = ++requested.current;
    try {
      const list = await listNotes();
      if (ticket < applied.current) return;
      applied.current = ticket;
      setNotes(list);
    } catch {
      // Background failures are not shown.
    }
  }, []);

  useEffect(() => {
    void reloadNotes();
    return onNotesChanged(() => void reloadNotes());
  }, [reloadNotes]);

  return { notes, reloadNotes };
}
