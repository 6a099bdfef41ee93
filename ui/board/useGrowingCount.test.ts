import { act, renderHook, waitFor } from '@testing-library/react';
import { expect, it } from 'vitest';

import { BATCH_PAUSE_MS, FIRST_CARDS, MORE_CARDS, UNSCROLLED_CARDS, useGrowingCount } from './useGrowingCount';

it('mounts the first screenfuls at once, then batch by batch up to the limit, then as the grid scrolls', async () => {
  const total = UNSCROLLED_CARDS + MORE_CARDS + 5;
  const { result } = renderHook(() => useGrowingCount(total, 'all'));
  expect(result.current.mounted).toBe(FIRST_CARDS);
  await waitFor(() => expect(result.current.mounted).toBe(UNSCROLLED_CARDS));
  act(() => result.current.nearEnd());
  expect(result.current.mounted).toBe(UNSCROLLED_CARDS + MORE_CARDS);
  act(() => result.current.nearEnd());
  expect(result.current.mounted).toBe(total);
});

it('mounts a short list whole', () => {
  const { result } = renderHook(() => useGrowingCount(7, 'all'));
  expect(result.current.mounted).toBe(7);
});

it('starts again from the first screenfuls for a new list, not for new notes in the same list', async () => {
  const total = FIRST_CARDS + MORE_CARDS;
  const { result, rerender } = renderHook(({ count, list }) => useGrowingCount(count, list), {
    initialProps: { count: total, list: 'all' },
  });
  await waitFor(() => expect(result.current.mounted).toBe(total));
  rerender({ count: total + 1, list: 'all' });
  expect(result.current.mounted).toBe(total);
  act(() => rerender({ count: total, list: 'milk' }));
  expect(result.current.mounted).toBe(FIRST_CARDS);
  await waitFor(() => expect(result.current.mounted).toBe(total), { timeout: BATCH_PAUSE_MS + 5000 });
});
