import { act, renderHook, waitFor } from '@testing-library/react';
import { expect, it } from 'vitest';

import { FIRST_CARDS, MORE_CARDS, useGrowingCount } from './useGrowingCount';

it('mounts the first screenfuls at once and the rest batch by batch, up to the whole list', async () => {
  const total = FIRST_CARDS + 2 * MORE_CARDS + 5;
  const { result } = renderHook(() => useGrowingCount(total, 'all'));
  expect(result.current).toBe(FIRST_CARDS);
  await waitFor(() => expect(result.current).toBe(total));
});

it('mounts a short list whole', () => {
  const { result } = renderHook(() => useGrowingCount(7, 'all'));
  expect(result.current).toBe(7);
});

it('starts again from the first screenfuls for a new list, not for new notes in the same list', async () => {
  const total = FIRST_CARDS + MORE_CARDS;
  const { result, rerender } = renderHook(({ count, list }) => useGrowingCount(count, list), {
    initialProps: { count: total, list: 'all' },
  });
  await waitFor(() => expect(result.current).toBe(total));
  rerender({ count: total + 1, list: 'all' });
  expect(result.current).toBe(total);
  act(() => rerender({ count: total, list: 'milk' }));
  expect(result.current).toBe(FIRST_CARDS);
  await waitFor(() => expect(result.current).toBe(total));
});
