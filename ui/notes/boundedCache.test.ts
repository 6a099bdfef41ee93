import { describe, expect, it, vi } from 'vitest';

import { BoundedCache } from './boundedCache';

describe('BoundedCache', () => {
  it('computes once per key while the key stays in use', () => {
    const compute = vi.fn((key: number) => key * 2);
    const cache = new BoundedCache<number, number>(4);
    for (let round = 0; round < 5; round += 1) {
      for (const key of [1, 2]) expect(cache.get(key, compute)).toBe(key * 2);
    }
    expect(compute).toHaveBeenCalledTimes(2);
  });

  it('stays within its limit and forgets keys no longer used', () => {
    const compute = vi.fn((key: number) => key);
    const cache = new BoundedCache<number, number>(4);
    for (let key = 0; key < 100; key += 1) cache.get(key, compute);
    expect(cache.size).toBeLessThanOrEqual(4);
    cache.get(0, compute);
    expect(compute).toHaveBeenCalledTimes(101);
  });

  it('keeps a key used again before its generation is dropped', () => {
    const compute = vi.fn((key: number) => key);
    const cache = new BoundedCache<number, number>(4);
    cache.get(1, compute);
    cache.get(2, compute);
    cache.get(3, compute);
    cache.get(1, compute);
    cache.get(4, compute);
    cache.get(5, compute);
    cache.get(1, compute);
    expect(compute.mock.calls.map(([key]) => key)).toEqual([1, 2, 3, 4, 5]);
  });
});
