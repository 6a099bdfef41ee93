// The tag chip that is on. A tag that no note carries any more would hide every note, new ones too,
// with no chip left to turn it off; so it is cleared.
import { useState } from 'react';

export function keptTag(selected: string | null, tags: readonly string[]): string | null {
  return selected !== null && tags.includes(selected) ? selected : null;
}

export function useSelectedTag(tags: readonly string[]): [string | null, (tag: string | null) => void] {
  const [selected, setSelected] = useState<string | null>(null);
  const kept = keptTag(selected, tags);
  // Cleared during the render, so no frame draws the empty grid; a tag that comes back later is
  // not selected again by itself.
  if (kept !== selected) setSelected(kept);
  return [kept, setSelected];
}
