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
  const running = useRef<Promise<void> | null>(null);
  const queued = useRef<Promise<void> | null>(null);

  // One list at a time: changes that arrive meanwhile share one more reload after it, so a burst of
  // saves (a first sync pulls hundreds) costs two lists instead of one per save. Every caller's
  // promise settles after a list that started after its call.
  const reloadNotes = useCallback((): Promise<void> => {
    if (!running.current) {
      const run = listNotes()
        .then(setNotes, () => {
          // Background failures are not shown.
        })
        .finally(() => {
          running.current = null;
        });
      running.current = run;
      return run;
    }
    queued.current ??= running.current.then(() => {
      queued.current = null;
      return reloadNotes();
    });
    return queued.current;
  }, []);

  useEffect(() => {
    void reloadNotes();
    return onNotesChanged(() => void reloadNotes());
  }, [reloadNotes]);

  return { notes, reloadNotes };
}
