// The saved geometry of note windows and the rules that put a window back on a display.
import { isJsonObject, isTruthy } from './model';

export interface Geometry {
  x: number;
  y: number;
  w: number;
  h: number;
}

// Physical pixels: outer corner, inner size.
export interface LayoutEntry extends Geometry {
  open: boolean;
}

export type LayoutMap = Record<string, LayoutEntry>;

// The usable area of one display, physical pixels in desktop coordinates.
export type WorkArea = Geometry;

const MIN_WIDTH = 220;
const MIN_HEIGHT = 44;

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function normalizeEntry(value: unknown): LayoutEntry | null {
  if (!isJsonObject(value)) return null;
  const { x, y, w, h } = value;
  if (!isFiniteNumber(x) || !isFiniteNumber(y) || !isFiniteNumber(w) || !isFiniteNumber(h)) return null;
  // Math.round takes halves towards positive infinity. The size is checked once rounded, so a
  // stored 0.4 cannot become a window of width 0.
  const size = { w: Math.round(w), h: Math.round(h) };
  if (size.w <= 0 || size.h <= 0) return null;
  return { x: Math.round(x), y: Math.round(y), ...size, open: isTruthy(value.open) };
}

// Object.entries and fromEntries keep the web view's key order and make every key, "__proto__"
// too, an own entry of the map. An array is not a map: its indices are no note ids.
export function normalizeLayout(value: unknown): LayoutMap {
  if (!isJsonObject(value) || Array.isArray(value)) return {};
  const kept: [string, LayoutEntry][] = [];
  for (const [id, stored] of Object.entries(value)) {
    const entry = normalizeEntry(stored);
    if (entry) kept.push([id, entry]);
  }
  return Object.fromEntries(kept);
}

export function overlapArea(a: Geometry, b: Geometry): number {
  const width = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
  const height = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

// The area the entry overlaps most (the earlier on ties, the first when none), and the entry
// moved and sized to lie wholly inside it.
export function clampToMonitors<T extends Geometry>(entry: T, areas: readonly WorkArea[]): Geometry | T {
  const usable = areas.filter((area) => area.w > 0 && area.h > 0);
  const [first] = usable;
  if (!first) return entry;
  let best = first;
  let bestOverlap = overlapArea(entry, first);
  for (const area of usable.slice(1)) {
    const overlap = overlapArea(entry, area);
    if (overlap > bestOverlap) {
      best = area;
      bestOverlap = overlap;
    }
  }
  const w = Math.max(Math.min(MIN_WIDTH, best.w), Math.min(entry.w, best.w));
  const h = Math.max(Math.min(MIN_HEIGHT, best.h), Math.min(entry.h, best.h));
  const x = Math.min(Math.max(entry.x, best.x), best.x + best.w - w);
  const y = Math.min(Math.max(entry.y, best.y), best.y + best.h - h);
  return { x, y, w, h };
}

// Ids of windows that were open and whose notes still exist, in the map's key order.
export function openLayoutIds(map: LayoutMap, noteIds: Iterable<string>): string[] {
  const existing = new Set(noteIds);
  return Object.entries(map)
    .filter(([id, entry]) => entry.open && existing.has(id))
    .map(([id]) => id);
}
