import { describe, expect, it } from 'vitest';

import { SYNC_LIMITS } from './limits';
import { pushBatches, recordSizeEstimate } from './recordsBackend';
import type { SyncRecord } from './types';

// A record whose estimate is `estimate`: 24 + 16 + 1 characters of rid, iv and vid, 64 added.
function recordOf(estimate: number, index = 0): SyncRecord {
  const rid = String(index).padStart(24, '0');
  return { rid, updatedAt: 1, vid: 'v', iv: 'i'.repeat(16), ct: 'c'.repeat(estimate - 105) };
}

const sizes = (estimates: number[]) =>
  pushBatches(estimates.map((estimate, index) => recordOf(estimate, index))).map((batch) => batch.length);

describe('push batches', () => {
  it('estimate the four texts plus 64', () => {
    expect(recordSizeEstimate(recordOf(1000))).toBe(1000);
  });

  it.each([
    ['no records', [], []],
    ['25 records', Array(25).fill(200), [25]],
    ['26 records', Array(26).fill(200), [25, 1]],
    ['records that reach the byte limit together', [SYNC_LIMITS.batchBytes - 1000, 1000], [2]],
    ['records one character over it', [SYNC_LIMITS.batchBytes - 1000, 1001, 500], [1, 2]],
    ['a record over it alone', [SYNC_LIMITS.batchBytes + 1, 200], [1, 1]],
  ])('%s', (_name, estimates, batches) => {
    expect(sizes(estimates)).toEqual(batches);
  });
});
