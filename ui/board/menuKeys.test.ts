import { describe, expect, it } from 'vitest';

import { menuKeyTarget } from './menuKeys';

describe('menu keys among three entries', () => {
  it.each([
    ['ArrowDown', 0, 1],
    ['ArrowDown', 2, 0],
    ['ArrowDown', -1, 0],
    ['ArrowUp', 1, 0],
    ['ArrowUp', 0, 2],
    ['ArrowUp', -1, 2],
    ['Home', 2, 0],
    ['End', 0, 2],
    ['Enter', 1, null],
    ['a', 1, null],
  ])('%s from %i goes to %s', (key, current, target) => {
    expect(menuKeyTarget(key, current, 3)).toBe(target);
  });

  it('goes nowhere in a menu with no entry to go to', () => {
    expect(menuKeyTarget('ArrowDown', -1, 0)).toBeNull();
  });
});
