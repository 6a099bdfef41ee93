import { afterEach, describe, expect, it, vi } from 'vitest';

import { eraseStrokesAt, inkContentHeight, inkWidth, type InkStroke } from './ink';
import { drawStroke, inkThumbnailScale, paintInk, pixelRatio } from './inkDraw';
import { RecordingContext } from './testing/recordingInkContext';

const STYLE = [
  ['strokeStyle', '#d93a2b'],
  ['fillStyle', '#d93a2b'],
  ['lineCap', 'round'],
  ['lineJoin', 'round'],
];

describe('drawStroke', () => {
  it('draws nothing for a stroke without points', () => {
    const context = new RecordingContext();
    drawStroke(context, { color: '#d93a2b', size: 4, points: [] });
    expect(context.ops).toStrictEqual([]);
  });

  it('fills a disc as wide as the line for one point', () => {
    const context = new RecordingContext();
    drawStroke(context, { color: '#d93a2b', size: 4, points: [[10, 20, 1]] });
    expect(context.ops).toStrictEqual([...STYLE, ['beginPath'], ['arc', 10, 20, 4, 0, 2 * Math.PI], ['fill']]);
  });

  it('draws segments as wide as the mean pressure of their ends, joining runs of one width into one path', () => {
    const context = new RecordingContext();
    drawStroke(context, {
      color: '#d93a2b',
      size: 2,
      points: [
        [0, 0, 0.2],
        [10, 0, 0.6],
        [10, 10, 1],
        [20, 10, 0.6],
        [20, 20, 1],
      ],
    });
    expect(context.ops).toStrictEqual([
      ...STYLE,
      ['lineWidth', inkWidth(2, 0.4)],
      ['beginPath'],
      ['moveTo', 0, 0],
      ['lineTo', 10, 0],
      ['stroke'],
      ['lineWidth', inkWidth(2, 0.8)],
      ['beginPath'],
      ['moveTo', 10, 0],
      ['lineTo', 10, 10],
      ['lineTo', 20, 10],
      ['lineTo', 20, 20],
      ['stroke'],
    ]);
  });
});

// Shapes a note file or another computer can hand over, since stored strokes are never examined.
const MALFORMED: unknown[] = [
  null,
  'ink',
  {},
  { color: '#000', size: 4, points: 'x' },
  { color: '#000', size: 4, points: [null, [1, 2, 0.5]] },
  { color: '#000', size: 4, points: [[1, 'a', 0.5]] },
  { color: '#000', size: '4', points: [[1, 2, 0.5]] },
];

describe('malformed strokes', () => {
  const good: InkStroke = { color: '#d93a2b', size: 4, points: [[10, 20, 0.5]] };
  const mixed = [...MALFORMED, good] as InkStroke[];

  it('are kept but neither drawn, hit nor measured, and do not stop the rest', () => {
    const context = new RecordingContext();
    paintInk(context, 1, 100, 100, mixed, null);
    const discs = context.ops.filter(([op]) => op === 'arc');
    expect(discs).toStrictEqual([['arc', 10, 20, inkWidth(4, 0.5) / 2, 0, 2 * Math.PI]]);
    expect(eraseStrokesAt(mixed, 10, 20)).toStrictEqual(MALFORMED);
    expect(inkContentHeight(mixed)).toBe(Math.ceil(20 + 8 + 64));
    expect(inkThumbnailScale(mixed, 200, 70)).toBe(inkThumbnailScale([good], 200, 70));
  });
});

describe('paintInk', () => {
  it('scales by the pixel ratio, clears the whole canvas, then draws the strokes and the live one last', () => {
    const context = new RecordingContext();
    const a: InkStroke = { color: '#1d2433', size: 2, points: [[1, 1, 0.5]] };
    const b: InkStroke = { color: '#1f6fd1', size: 2, points: [[2, 2, 0.5]] };
    const live: InkStroke = { color: '#1b8a4b', size: 8, points: [[3, 3, 0.5]] };
    paintInk(context, 2, 600, 400, [a, b], live);
    expect(context.ops.slice(0, 2)).toStrictEqual([
      ['setTransform', 2, 0, 0, 2, 0, 0],
      ['clearRect', 0, 0, 300, 200],
    ]);
    expect(context.calls('arc').map(([x]) => x)).toStrictEqual([1, 2, 3]);
  });
});

describe('inkThumbnailScale', () => {
  const reaching = (x: number, y: number): InkStroke[] => [
    { color: '#1d2433', size: 4, points: [[0, 0, 0.5]] },
    { color: '#1d2433', size: 4, points: [[x, y, 0.5]] },
  ];

  it.each([
    ['ink reaching x = 392 in a 200 px wide thumbnail', reaching(392, 10), 0.5],
    ['ink within 192 x 62 px', reaching(192, 62), 1],
    ['ink reaching y = 132 in a 70 px high thumbnail', reaching(100, 132), 0.5],
    ['ink smaller than a pixel', reaching(0.2, 0.3), 1],
    ['the smaller of the two scales', reaching(792, 132), 0.25],
  ])('draws %s at scale %s', (_name, strokes, scale) => {
    expect(inkThumbnailScale(strokes, 200, 70)).toBe(scale);
  });
});

describe('pixelRatio', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it.each([
    [2, 2],
    [1.25, 1.25],
    [0, 1],
    [undefined, 1],
  ])('reads a device pixel ratio of %s as %s', (reported, ratio) => {
    vi.stubGlobal('devicePixelRatio', reported);
    expect(pixelRatio()).toBe(ratio);
  });
});
