// Whether ink that arrives from outside (a note file, another computer) has the shape the ink layer
// draws; the normaliser takes strokes over as they are.
import type { InkPoint, InkStroke } from './ink';
import { isFiniteNumber } from './layout';
import { isJsonObject } from './model';

export function isInkPoint(value: unknown): value is InkPoint {
  return Array.isArray(value) && value.length >= 3 && value.slice(0, 3).every(isFiniteNumber);
}

// The stroke's own fields, its points not yet looked at.
export function hasInkStrokeFields(value: unknown): value is Record<string, unknown> & { points: unknown[] } {
  return (
    isJsonObject(value) &&
    typeof value.color === 'string' &&
    isFiniteNumber(value.size) &&
    Array.isArray(value.points)
  );
}

export function isInkStroke(value: unknown): value is InkStroke {
  return hasInkStrokeFields(value) && value.points.every(isInkPoint);
}
