import { afterAll, beforeAll, expect, it } from 'vitest';

import {
  closeConvergenceBed,
  openConvergenceBed,
  runConvergenceSeed,
  type ConvergenceBed,
} from './testing/convergenceRunner';
import { ConvergenceFaults } from './testing/convergenceFaults';

// SYNC_SEEDS="1-200" (or "4,9,12") runs other seeds; the default few keep the suite to seconds.
function seeds(): number[] {
  const text = process.env.SYNC_SEEDS ?? '1-8';
  return text.split(',').flatMap((part) => {
    const [from, to] = part.split('-').map(Number);
    if (to === undefined) return [from!];
    return Array.from({ length: to - from! + 1 }, (_, index) => from! + index);
  });
}

let bed: ConvergenceBed;

beforeAll(async () => {
  bed = await openConvergenceBed(3);
}, 60_000);
afterAll(() => closeConvergenceBed(bed));

it.each(seeds())('three computers converge without losing an edit (seed %i)', async (seed) => {
  const result = await runConvergenceSeed(bed, seed);
  expect(result.problems).toEqual([]);
  expect(result.notes).toBeGreaterThan(0);
});

it.each(seeds().flatMap((seed) => [[seed, 'records'] as const, [seed, 'blob'] as const]))(
  'three computers converge despite a hostile peer, lost push answers, held pushes and deletions against unseen edits (seed %i, %s)',
  async (seed, mode) => {
    const faults = new ConvergenceFaults(bed.testbed.service, bed.clients[0]!, { blob: mode === 'blob' });
    const result = await runConvergenceSeed(bed, seed, 60, faults);
    expect(result.problems).toEqual([]);
    expect(result.notes).toBeGreaterThan(0);
  },
);
