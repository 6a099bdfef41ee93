// Drawing ink on a 2D canvas context: one stroke, a whole layer, and the thumbnail's scale.
import { inkWidth, isDrawableStroke, type InkStroke } from './ink';

// The context calls that ink drawing uses; a browser's 2D context has them all.
export type InkContext = Pick<
  CanvasRenderingContext2D,
  | 'strokeStyle'
  | 'fillStyle'
  | 'lineCap'
  | 'lineJoin'
  | 'lineWidth'
  | 'setTransform'
  | 'clearRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'stroke'
  | 'arc'
  | 'fill'
>;

export const THUMBNAIL_MARGIN = 8;

export function pixelRatio(): number {
  const ratio = typeof window === 'undefined' ? 1 : window.devicePixelRatio;
  return Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
}

// Each segment is as wide as the mean pressure of its ends. A run of segments of one width is drawn
// as one path: with round caps and joins that covers the same pixels as separate segments would,
// at a fraction of the drawing calls.
export function drawStroke(context: InkContext, stroke: InkStroke): void {
  if (!isDrawableStroke(stroke)) return;
  const { points, size, color } = stroke;
  const first = points[0];
  if (!first) return;
  context.strokeStyle = color;
  context.fillStyle = color;
  context.lineCap = 'round';
  context.lineJoin = 'round';
  if (points.length === 1) {
    context.beginPath();
    context.arc(first[0], first[1], inkWidth(size, first[2]) / 2, 0, 2 * Math.PI);
    context.fill();
    return;
  }
  let a = first;
  let width = Number.NaN;
  for (let i = 1; i < points.length; i++) {
    const b = points[i] as typeof first;
    const next = inkWidth(size, (a[2] + b[2]) / 2);
    if (next !== width) {
      if (i > 1) context.stroke();
      width = next;
      context.lineWidth = width;
      context.beginPath();
      context.moveTo(a[0], a[1]);
    }
    context.lineTo(b[0], b[1]);
    a = b;
  }
  context.stroke();
}

// Clears a canvas of the given backing size and draws the strokes, then the live one, in CSS pixels.
export function paintInk(
  context: InkContext,
  ratio: number,
  backingWidth: number,
  backingHeight: number,
  strokes: readonly InkStroke[],
  live: InkStroke | null,
): void {
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, backingWidth / ratio, backingHeight / ratio);
  for (const stroke of strokes) drawStroke(context, stroke);
  if (live) drawStroke(context, live);
}

// Anchored at the ink's top-left corner; shrinks to fit, never enlarges.
export function inkThumbnailScale(strokes: readonly InkStroke[], width: number, height: number): number {
  let maxX = 1;
  let maxY = 1;
  for (const stroke of strokes) {
    if (!isDrawableStroke(stroke)) continue;
    for (const point of stroke.points) {
      maxX = Math.max(maxX, point[0]);
      maxY = Math.max(maxY, point[1]);
    }
  }
  return Math.min(1, width / (maxX + THUMBNAIL_MARGIN), height / (maxY + THUMBNAIL_MARGIN));
}
