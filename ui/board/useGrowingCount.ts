// How many of a long list of cards to mount now: the first screenfuls at once, the rest a batch per
// task after each painted frame, so the page paints cards early and keys typed meanwhile are taken
// between batches. A new list (another search or tag) starts again from the first screenfuls, so a
// keystroke replaces a few cards rather than thousands.
import { useEffect, useState } from 'react';

export const FIRST_CARDS = 120;
export const MORE_CARDS = 300;

interface Growth {
  list: unknown;
  count: number;
}

export function useGrowingCount(total: number, list: unknown): number {
  const [growth, setGrowth] = useState<Growth>({ list, count: FIRST_CARDS });
  let { count } = growth;
  if (growth.list !== list) {
    count = FIRST_CARDS;
    setGrowth({ list, count });
  }
  const full = count >= total;
  useEffect(() => {
    if (full) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The batch waits for the frame that shows the cards mounted so far.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() =>
        setGrowth((current) => (current.list === list ? { list, count: current.count + MORE_CARDS } : current)),
      );
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [full, count, list]);
  return Math.min(count, total);
}
