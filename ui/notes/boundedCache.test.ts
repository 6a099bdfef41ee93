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

  it('keeps the weight of its entries within the weight limit', () => {
    const cache = new BoundedCache<string, string>(100, 10, (key) => key.length);
    for (let i = 0; i < 20; i += 1) {
      const key = `k${i}`.padEnd(4, '.');
      expect(cache.get(key, (k) => k.toUpperCase())).toBe(key.toUpperCase());
      expect(cache.weight).toBeLessThanOrEqual(10);
    }
    expect(cache.size).toBeGreaterThan(0);
  });

  it('hands back a value too heavy to keep without keeping it', () => {
    const compute = vi.fn((key: string) => key.length);
    const cache = new BoundedCache<string, number>(100, 10, (key) => key.length);
    expect(cache.get('heavy!', compute)).toBe(6);
    expect(cache.get('heavy!', compute)).toBe(6);
    expect(compute).toHaveBeenCalledTimes(2);
    expect([cache.size, cache.weight]).toEqual([0, 0]);
  });
});
