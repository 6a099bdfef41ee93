import { describe, expect, it } from 'vitest';

import { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize } from './dpi';

describe('logical and physical pixels', () => {
  it.each([
    [new LogicalSize(320, 44), 1.5, new PhysicalSize(480, 66)],
    [new LogicalSize(320, 340), 1, new PhysicalSize(320, 340)],
    [new LogicalPosition(-100, 20.5), 2, new PhysicalPosition(-200, 41)],
  ])('%o at scale %d is %o', (logical, scale, physical) => {
    expect(logical.toPhysical(scale)).toStrictEqual(physical);
    expect(physical.toLogical(scale)).toStrictEqual(logical);
  });

  it('does not round when going to logical pixels', () => {
    expect(new PhysicalSize(301, 101).toLogical(2)).toStrictEqual(new LogicalSize(150.5, 50.5));
    expect(new PhysicalPosition(1, 2).toLogical(1.25)).toStrictEqual(new LogicalPosition(0.8, 1.6));
  });
});
