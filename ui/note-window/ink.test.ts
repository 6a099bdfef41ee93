import { describe, expect, it } from 'vitest';

import {
  distanceToSegment,
  eraseStrokesAlong,
  eraseStrokesAt,
  inkContentHeight,
  inkPressure,
  inkWidth,
  isEraseGesture,
  PEN_COLORS,
  PEN_SIZES,
  roundTo,
  simplifyPoints,
  strokeHit,
  toLocalPoint,
  type InkPoint,
  type InkStroke,
} from './ink';

const stroke = (size: number, ...points: InkPoint[]): InkStroke => ({ color: '#1d2433', size, points });

describe('pen values', () => {
  it('lists the colours and sizes in the order of the pen options', () => {
    expect(PEN_COLORS).toStrictEqual(['#1d2433', '#d93a2b', '#1f6fd1', '#1b8a4b']);
    expect(PEN_SIZES).toStrictEqual([2, 4, 8]);
  });
});

describe('inkPressure', () => {
  it.each([
    [0.7, 'pen', 0.7],
    [0.01, 'pen', 0.05],
    [1.5, 'pen', 1],
    [0, 'pen', 0.5],
    [-0.2, 'pen', 0.5],
    [Number.NaN, 'pen', 0.5],
    [Number.POSITIVE_INFINITY, 'pen', 0.5],
    [0.9, 'mouse', 0.5],
    [1, 'touch', 0.5],
  ])('reads %s from a %s as %s', (reported, type, expected) => {
    expect(inkPressure(reported, type)).toBe(expected);
  });
});

describe('inkWidth', () => {
  it.each([
    [2, 0.5, 2.35],
    [4, 0.5, 4.7],
    [8, 0.5, 9.4],
    [4, 1, 8],
    [2, 0.05, 0.865],
    [1, 0, 0.6],
  ])('size %s at pressure %s is %s px wide', (size, pressure, width) => {
    expect(inkWidth(size, pressure)).toBeCloseTo(width, 10);
  });
});

describe('distanceToSegment', () => {
  it.each([
    ['beside the middle', [5, 3], [0, 0], [10, 0], 3],
    ['past the far end', [13, 4], [0, 0], [10, 0], 5],
    ['before the near end', [-3, -4], [0, 0], [10, 0], 5],
    ['to a slanted segment', [0, 10], [0, 0], [10, 10], Math.SQRT2 * 5],
    ['to a segment of one point', [3, 4], [0, 0], [0, 0], 5],
  ] as const)('measures %s', (_name, [px, py], a, b, distance) => {
    expect(distanceToSegment(px, py, a, b)).toBeCloseTo(distance, 10);
  });
});

describe('strokeHit and erasing', () => {
  const dot = stroke(4, [100, 100, 0.5]);
  const line = stroke(4, [0, 0, 0.5], [100, 0, 0.5], [100, 50, 0.5]);

  it.each([
    ['a dot of size 4 at 12 px', dot, [112, 100], true],
    ['a dot of size 4 just past 12 px', dot, [112.01, 100], false],
    ['a line of size 4 at 10 px from its first segment', line, [50, 10], true],
    ['a line of size 4 just past 10 px', line, [50, 10.01], false],
    ['a line of size 4 at 10 px from its second segment', line, [110, 25], true],
    ['a line of size 4 at 10 px past its end', line, [100, 60], true],
    ['a stroke without points', stroke(4), [0, 0], false],
  ] as const)('with the eraser radius 8: %s is %s', (_name, target, [x, y], hit) => {
    expect(strokeHit(target, x, y, 8)).toBe(hit);
  });

  it('erases whole strokes within the default radius and keeps the rest in order', () => {
    const far = stroke(2, [300, 300, 0.5]);
    const near = stroke(2, [0, 0, 0.5], [0, 100, 0.5]);
    const other = stroke(8, [40, 40, 0.5]);
    expect(eraseStrokesAt([far, near, other], 9, 50)).toStrictEqual([far, other]);
    expect(eraseStrokesAt([far, near, other], 10, 50)).toStrictEqual([far, near, other]);
    expect(eraseStrokesAt([far, near, other], 20, 50, 20)).toStrictEqual([far]);
  });

  it('erases along a path what erasing at each position would', () => {
    const strokes = [dot, line, stroke(2, [300, 300, 0.5])];
    const path: [number, number][] = [
      [110, 100],
      [50, 5],
    ];
    expect(eraseStrokesAlong(strokes, path)).toStrictEqual(
      path.reduce((left, [x, y]) => eraseStrokesAt(left, x, y), strokes),
    );
    expect(eraseStrokesAlong(strokes, path)).toHaveLength(1);
  });

  it.each([
    ['erase', 0, true],
    ['erase', 1, true],
    ['pen', 1, false],
    ['pen', 32, true],
    ['pen', 33, true],
    ['off', 0, false],
  ] as const)('in mode %s with buttons %s a gesture erases: %s', (mode, buttons, erases) => {
    expect(isEraseGesture(mode, buttons)).toBe(erases);
  });
});

describe('roundTo', () => {
  it.each([
    [12.345, 10, 12.3],
    [0.25, 10, 0.3],
    [-0.25, 10, -0.2],
    [0.125, 100, 0.13],
    [0.555, 100, 0.56],
    [7, 10, 7],
  ])('rounds %s by %s to %s', (value, factor, rounded) => {
    expect(roundTo(value, factor)).toBe(rounded);
  });

  it('rounds to one decimal by default', () => {
    expect(roundTo(3.14159)).toBe(3.1);
  });
});

describe('simplifyPoints', () => {
  it.each([
    ['one point', [[1.234, 5.678, 0.123]]],
    [
      'two points',
      [
        [1.234, 5.678, 0.123],
        [1.3, 5.7, 0.456],
      ],
    ],
  ] as [string, InkPoint[]][])('keeps %s as they are, unrounded', (_name, points) => {
    expect(simplifyPoints(points)).toStrictEqual(points);
  });

  it('drops inner points closer than 1.2 px to the last kept one, always keeps the last, and rounds', () => {
    const points: InkPoint[] = [
      [0, 0.06, 0.504],
      [1, 0, 0.5], // 1 px from the first: dropped
      [1.2, 0.06, 0.6], // 1.2 px from the first: kept
      [2, 0.5, 0.6], // 0.92 px from the last kept: dropped
      [10.26, 20.35, 0.777],
      [10.76, 20.35, 0.9], // 0.5 px from the last kept, but the last point
    ];
    expect(simplifyPoints(points)).toStrictEqual([
      [0, 0.1, 0.5],
      [1.2, 0.1, 0.6],
      [10.3, 20.4, 0.78],
      [10.8, 20.4, 0.9],
    ]);
  });

  it('takes the minimum distance as an argument', () => {
    const points: InkPoint[] = [
      [0, 0, 0.5],
      [3, 0, 0.5],
      [6, 0, 0.5],
      [7, 0, 0.5],
    ];
    expect(simplifyPoints(points, 5)).toStrictEqual([
      [0, 0, 0.5],
      [6, 0, 0.5],
      [7, 0, 0.5],
    ]);
  });
});

describe('toLocalPoint', () => {
  it('measures from the rectangle’s top-left corner', () => {
    expect(toLocalPoint(130.5, 40, { left: 30, top: 50 })).toStrictEqual([100.5, -10]);
  });
});

describe('inkContentHeight', () => {
  it.each([
    ['no strokes', [], [], 0],
    ['no strokes with a minimum', [], [300], 300],
    ['strokes without points', [stroke(4)], [], 0],
    ['the lowest point plus twice its size and the margin', [stroke(4, [5, 200, 0.5], [5, 100, 0.5])], [], 272],
    ['the deepest over all strokes and sizes', [stroke(8, [0, 190, 1]), stroke(2, [0, 200, 1])], [], 270],
    ['a fractional depth rounded up', [stroke(2, [0, 10.3, 0.5])], [], 79],
    ['a larger minimum', [stroke(2, [0, 10, 0.5])], [500], 500],
    ['another margin', [stroke(2, [0, 10, 0.5])], [0, 6], 20],
  ] as [string, InkStroke[], [number?, number?], number][])('gives %s', (_name, strokes, args, height) => {
    expect(inkContentHeight(strokes, ...args)).toBe(height);
  });
});
