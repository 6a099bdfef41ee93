// How many of a long list of cards to mount: the first screenfuls at once, then a batch per task
// after each painted frame up to a limit, and past that a batch whenever the grid is scrolled near
// its end. A page with thousands of cards mounted pays for all of them on every keystroke, so a new
// list (another search or tag) starts again from the first screenfuls, and the batches wait until
// typing pauses.
import { useCallback, useEffect, useState } from 'react';

export const FIRST_CARDS = 120;
export const MORE_CARDS = 300;
export const UNSCROLLED_CARDS = 1000;
// Typing pause before the batches of a new list.
export const BATCH_PAUSE_MS = 1000;

interface Growth {
  list: unknown;
  count: number;
  fresh: boolean;
}

export interface GrowingCount {
  mounted: number;
  // Called when the grid is scrolled near its end.
  nearEnd: () => void;
}

export function useGrowingCount(total: number, list: unknown): GrowingCount {
  const [growth, setGrowth] = useState<Growth>({ list, count: FIRST_CARDS, fresh: false });
  let { count, fresh } = growth;
  if (growth.list !== list) {
    count = FIRST_CARDS;
    fresh = true;
    setGrowth({ list, count, fresh });
  }
  const grow = useCallback(
    (limit: number) =>
      setGrowth((current) =>
        current.list === list && current.count < limit
          ? { list, count: Math.min(limit, current.count + MORE_CARDS), fresh: false }
          : current,
      ),
    [list],
  );
  const background = count < Math.min(total, UNSCROLLED_CARDS);
  useEffect(() => {
    if (!background) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The batch waits for the frame that shows the cards mounted so far.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => grow(UNSCROLLED_CARDS), fresh ? BATCH_PAUSE_MS : 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [background, count, fresh, grow]);
  const nearEnd = useCallback(() => grow(Infinity), [grow]);
  return { mounted: Math.min(count, total), nearEnd };
}
