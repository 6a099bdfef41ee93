// Pen values and the pure geometry of ink strokes: pressure, width, hit test, erasing, thinning,
// content height. Coordinates are CSS pixels of the ink canvas.
import type { InkPoint, InkStroke } from '../notes/ink';

export type { InkPoint, InkStroke };

export const PEN_COLORS: readonly string[] = ['#1d2433', '#d93a2b', '#1f6fd1', '#1b8a4b'];
export const PEN_SIZES: readonly number[] = [2, 4, 8];

export const DEFAULT_PRESSURE = 0.5;
export const MIN_PRESSURE = 0.05;
export const MAX_PRESSURE = 1;
export const ERASER_RADIUS = 8;
export const SIMPLIFY_DISTANCE = 1.2;
export const CONTENT_MARGIN = 64;
// The pen's eraser end sets this bit in a pointer event's buttons.
export const PEN_ERASER_BUTTON = 32;

const MIN_WIDTH = 0.6;
const BASE_WIDTH_FACTOR = 0.35;
const PRESSURE_WIDTH_FACTOR = 1.65;

// Mouse and touch report a fixed 0.5 (or 0) rather than a reading, so only a pen's value counts.
export function inkPressure(pressure: number, pointerType: string): number {
  if (pointerType !== 'pen' || !Number.isFinite(pressure) || pressure <= 0) return DEFAULT_PRESSURE;
  return Math.min(MAX_PRESSURE, Math.max(MIN_PRESSURE, pressure));
}

export function inkWidth(size: number, pressure: number): number {
  return Math.max(MIN_WIDTH, size * (BASE_WIDTH_FACTOR + PRESSURE_WIDTH_FACTOR * pressure));
}

// [x, y] and whatever follows (an ink point's pressure).
export type PlanePoint = readonly [number, number, ...number[]];

export function distanceToSegment(px: number, py: number, a: PlanePoint, b: PlanePoint): number {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const lengthSquared = dx * dx + dy * dy;
  const t =
    lengthSquared === 0 ? 0 : Math.min(1, Math.max(0, ((px - a[0]) * dx + (py - a[1]) * dy) / lengthSquared));
  return Math.hypot(px - (a[0] + t * dx), py - (a[1] + t * dy));
}

const drawable = new WeakMap<object, boolean>();

// Strokes come from files and other computers unexamined; one that is not made of numeric points is
// kept in the note but neither drawn, hit nor measured. Stroke objects never change, so each is
// checked once.
export function isDrawableStroke(stroke: unknown): stroke is InkStroke {
  if (typeof stroke !== 'object' || stroke === null) return false;
  let known = drawable.get(stroke);
  if (known === undefined) {
    const { points, size } = stroke as Partial<InkStroke>;
    known =
      Number.isFinite(size) &&
      Array.isArray(points) &&
      points.every((point) => Array.isArray(point) && Number.isFinite(point[0]) && Number.isFinite(point[1]));
    drawable.set(stroke, known);
  }
  return known;
}

export function strokeHit(stroke: InkStroke, x: number, y: number, radius: number): boolean {
  if (!isDrawableStroke(stroke)) return false;
  const { points, size } = stroke;
  const first = points[0];
  if (!first) return false;
  if (points.length === 1) return Math.hypot(x - first[0], y - first[1]) <= radius + size;
  const reach = radius + size / 2;
  for (let i = 1; i < points.length; i++) {
    if (distanceToSegment(x, y, points[i - 1] as InkPoint, points[i] as InkPoint) <= reach) return true;
  }
  return false;
}

export function eraseStrokesAt(strokes: InkStroke[], x: number, y: number, radius = ERASER_RADIUS): InkStroke[] {
  return strokes.filter((stroke) => !strokeHit(stroke, x, y, radius));
}

export type InkMode = 'off' | 'pen' | 'erase';

export function isEraseGesture(mode: InkMode, buttons: number): boolean {
  return mode === 'erase' || (buttons & PEN_ERASER_BUTTON) !== 0;
}

// The strokes that survive an eraser passed over every one of the positions.
export function eraseStrokesAlong(
  strokes: InkStroke[],
  positions: readonly (readonly [number, number])[],
  radius = ERASER_RADIUS,
): InkStroke[] {
  return strokes.filter((stroke) => !positions.some(([x, y]) => strokeHit(stroke, x, y, radius)));
}

// Math.round already rounds halves toward positive infinity.
export function roundTo(value: number, factor = 10): number {
  return Math.round(value * factor) / factor;
}

export function simplifyPoints(points: InkPoint[], minDistance = SIMPLIFY_DISTANCE): InkPoint[] {
  if (points.length < 3) return points;
  const first = points[0] as InkPoint;
  const last = points[points.length - 1] as InkPoint;
  const kept: InkPoint[] = [first];
  let previous = first;
  for (let i = 1; i < points.length - 1; i++) {
    const point = points[i] as InkPoint;
    if (Math.hypot(point[0] - previous[0], point[1] - previous[1]) >= minDistance) {
      kept.push(point);
      previous = point;
    }
  }
  kept.push(last);
  return kept.map(([x, y, pressure]) => [roundTo(x), roundTo(y), roundTo(pressure, 100)]);
}

export function toLocalPoint(
  clientX: number,
  clientY: number,
  rect: { left: number; top: number },
): [number, number] {
  return [clientX - rect.left, clientY - rect.top];
}

// The lowest ink plus room for its line and a margin, so the note's content box can scroll to it.
export function inkContentHeight(strokes: InkStroke[], minimum = 0, margin = CONTENT_MARGIN): number {
  let deepest = 0;
  for (const stroke of strokes) {
    if (!isDrawableStroke(stroke)) continue;
    for (const point of stroke.points) deepest = Math.max(deepest, point[1] + 2 * stroke.size);
  }
  return deepest === 0 ? Math.max(minimum, 0) : Math.max(minimum, Math.ceil(deepest + margin));
}
