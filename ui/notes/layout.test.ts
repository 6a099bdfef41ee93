import { describe, expect, it } from 'vitest';

import {
  clampToMonitors,
  isFiniteNumber,
  normalizeLayout,
  openLayoutIds,
  overlapArea,
  type LayoutEntry,
} from './layout';

const entry = (x: number, y: number, w: number, h: number, open = true): LayoutEntry => ({ x, y, w, h, open });

describe('normalizeLayout', () => {
  it('rounds kept entries, halves towards positive infinity, and reads open as truthiness', () => {
    expect(
      normalizeLayout({
        a: { x: 10.5, y: -3.5, w: 300, h: 200, open: 1 },
        b: { open: true, h: 2.5, w: 1.4, y: -2.5, x: 0, extra: 'x' },
        c: { x: 0, y: 0, w: 1, h: 1, open: 'false' },
        d: { x: 0, y: 0, w: 1, h: 1 },
        e: { x: 0, y: 0, w: 0.5, h: 0.5, open: true },
      }),
    ).toStrictEqual({
      a: entry(11, -3, 300, 200),
      b: entry(0, -2, 1, 3),
      c: entry(0, 0, 1, 1),
      d: entry(0, 0, 1, 1, false),
      e: entry(0, 0, 1, 1),
    });
  });

  it.each([
    ['a string x', { x: '10', y: 0, w: 1, h: 1 }],
    ['a zero width', { x: 0, y: 0, w: 0, h: 1 }],
    ['a width that rounds to 0', { x: 0, y: 0, w: 0.4, h: 1 }],
    ['a height that rounds to 0', { x: 0, y: 0, w: 1, h: 0.49 }],
    ['a tiny width', { x: 0, y: 0, w: Number.MIN_VALUE, h: 1 }],
    ['a negative height', { x: 0, y: 0, w: 1, h: -5 }],
    ['a missing y', { x: 0, w: 1, h: 1 }],
    ['an infinite x', { x: Infinity, y: 0, w: 1, h: 1 }],
    ['null', null],
    ['a number', 4],
  ])('drops an entry with %s', (_name, value) => {
    expect(normalizeLayout({ bad: value, good: entry(1, 2, 3, 4) })).toStrictEqual({ good: entry(1, 2, 3, 4) });
  });

  it.each([
    ['a string', 'layout'],
    ['null', null],
    ['nothing', undefined],
    ['a number', 7],
    ['an array of entries', [{ x: 0, y: 0, w: 1, h: 1, open: true }]],
  ])(
    'gives an empty map for %s',
    (_name, value) => {
      expect(normalizeLayout(value)).toStrictEqual({});
    },
  );

  it('keeps a key named __proto__ as an ordinary entry', () => {
    const map = normalizeLayout(JSON.parse('{"__proto__":{"x":1,"y":2,"w":3,"h":4,"open":true}}'));
    expect(Object.getPrototypeOf(map)).toBe(Object.prototype);
    expect(openLayoutIds(map, ['__proto__'])).toEqual(['__proto__']);
  });
});

describe('overlapArea', () => {
  it.each([
    [entry(0, 0, 10, 10), entry(5, 5, 10, 10), 25],
    [entry(0, 0, 10, 10), entry(10, 0, 10, 10), 0],
    [entry(0, 0, 10, 10), entry(20, 20, 5, 5), 0],
    [entry(-5, -5, 10, 10), entry(0, 0, 100, 100), 25],
  ])('of %j and %j is %i', (a, b, area) => {
    expect(overlapArea(a, b)).toBe(area);
    expect(overlapArea(b, a)).toBe(area);
  });
});

describe('clampToMonitors', () => {
  const primary = { x: 0, y: 0, w: 1440, h: 875 };
  const left = { x: -1920, y: 0, w: 1920, h: 1080 };
  const rect = (x: number, y: number, w: number, h: number) => ({ x, y, w, h });
  it.each([
    ['no overlap: the first area', entry(5000, 5000, 320, 340), [primary, left], rect(1120, 535, 320, 340)],
    ['a small window grows to 220 x 44', entry(10, 10, 100, 30), [primary], rect(10, 10, 220, 44)],
    ['a window larger than its area takes the area', entry(-50, -50, 3000, 2000), [primary], rect(0, 0, 1440, 875)],
    ['the area overlapped most wins', entry(-300, 100, 320, 340), [primary, left], rect(-320, 100, 320, 340)],
    ['a tie: the earlier area wins', entry(-160, 0, 320, 340), [primary, left], rect(0, 0, 320, 340)],
    ['a tie, other order: earlier wins', entry(-160, 0, 320, 340), [left, primary], rect(-320, 0, 320, 340)],
    ['an area of width 0: never chosen', entry(10, 10, 320, 340), [rect(0, 0, 0, 900), left], rect(-320, 10, 320, 340)],
    ['an area below the minimum: its size', entry(0, 0, 100, 30), [rect(0, 0, 200, 40)], rect(0, 0, 200, 40)],
  ])('%s', (_name, given, areas, expected) => {
    expect(clampToMonitors(given, areas)).toStrictEqual(expected);
  });

  it('returns the entry unchanged when no usable area is left', () => {
    const given = entry(5000, 5000, 320, 340);
    expect(clampToMonitors(given, [])).toBe(given);
    expect(clampToMonitors(given, [{ x: 0, y: 0, w: 0, h: 0 }])).toBe(given);
  });
});

describe('openLayoutIds', () => {
  it('lists open entries of existing notes, integer-like keys first in ascending order', () => {
    const map = normalizeLayout(
      JSON.parse(
        '{"b":{"x":0,"y":0,"w":1,"h":1,"open":true},"10":{"x":0,"y":0,"w":1,"h":1,"open":true},' +
          '"a":{"x":0,"y":0,"w":1,"h":1,"open":true},"2":{"x":0,"y":0,"w":1,"h":1,"open":true},' +
          '"01":{"x":0,"y":0,"w":1,"h":1,"open":true},"closed":{"x":0,"y":0,"w":1,"h":1,"open":false},' +
          '"gone":{"x":0,"y":0,"w":1,"h":1,"open":true}}',
      ),
    );
    expect(openLayoutIds(map, ['a', 'b', '2', '10', '01', 'closed'])).toEqual(['2', '10', 'b', 'a', '01']);
  });
});

describe('isFiniteNumber', () => {
  it.each([
    [0, true],
    [-2.5, true],
    [NaN, false],
    [Infinity, false],
    ['1', false],
    [null, false],
  ])('%j gives %s', (value, expected) => {
    expect(isFiniteNumber(value)).toBe(expected);
  });
});
