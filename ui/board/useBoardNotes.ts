// Every note, reloaded on each change of the store; a failed reload keeps the cards as they are.
import { useCallback, useEffect, useRef, useState } from 'react';

import { listNotes, onNotesChanged } from '../notes/bridge';
import type { Note } from '../notes/model';

export interface BoardNotes {
  notes: Note[];
  reloadNotes: () => Promise<void>;
}

// Pause after a list before the next one that change events asked for meanwhile.
export const RELOAD_GAP_MS = 1000;

interface Pending {
  promise: Promise<void>;
  hurry: () => void;
}

export function useBoardNotes(): BoardNotes {
  const [notes, setNotes] = useState<Note[]>([]);
  const running = useRef<Promise<void> | null>(null);
  const pending = useRef<Pending | null>(null);

  const start = useCallback((): Promise<void> => {
    const run = listNotes()
      .then(setNotes, () => {
        // Background failures are not shown.
      })
      .finally(() => {
        running.current = null;
      });
    running.current = run;
    return run;
  }, []);

  // One list at a time; everyone who asks while one runs shares one more list after it. For change
  // events that one waits `gap` more: a first sync saves hundreds of notes one by one, and listing
  // and drawing every card after each save would keep the page too busy to go on syncing. A direct
  // call (after the board's own change) does not wait, and cuts short a pause under way.
  const request = useCallback(
    (gap: number): Promise<void> => {
      const waiting = pending.current;
      if (waiting) {
        if (gap === 0) waiting.hurry();
        return waiting.promise;
      }
      if (!running.current) return start();
      let hurried = gap === 0;
      let cut = () => undefined as void;
      const promise = running.current
        .then(() => {
          if (hurried) return undefined;
          return new Promise<void>((resolve) => {
            const timer = setTimeout(resolve, gap);
            cut = () => {
              clearTimeout(timer);
              resolve();
            };
          });
        })
        .then(() => {
          pending.current = null;
          return start();
        });
      pending.current = {
        promise,
        hurry: () => {
          hurried = true;
          cut();
        },
      };
      return promise;
    },
    [start],
  );

  const reloadNotes = useCallback(() => request(0), [request]);

  useEffect(() => {
    void reloadNotes();
    return onNotesChanged(() => void request(RELOAD_GAP_MS));
  }, [reloadNotes, request]);

  return { notes, reloadNotes };
}
