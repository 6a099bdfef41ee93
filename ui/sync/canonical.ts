// The canonical form of a note and its change hash: the same note gives the same text on every
// computer, so the hash can stand for a version in the bookkeeping and the merge.
import type { InkPoint, Note } from '../notes/model';

export interface CanonicalNote {
  id: string;
  html: string;
  checklist: { id: string; text: string; done: boolean }[];
  strokes: { color: string; size: number; points: InkPoint[] }[];
  tags: string[];
  color: string;
  pinned: boolean;
  collapsed: boolean;
  createdAt: number;
  updatedAt: number;
}

// Math.round already sends exact halves towards positive infinity.
const roundTo = (value: number, scale: number) => Math.round(value * scale) / scale;

function canonicalPoint(point: InkPoint): InkPoint {
  return [roundTo(point[0], 100), roundTo(point[1], 100), roundTo(point[2], 1000)];
}

export function canonicalNote(note: Note): CanonicalNote {
  return {
    id: note.id,
    html: note.html,
    checklist: note.checklist.map((item) => ({ id: item.id, text: item.text, done: Boolean(item.done) })),
    // Strokes arrive unchecked from files and other computers; a stroke without points keeps none.
    strokes: note.strokes.map((stroke) => ({
      color: stroke.color,
      size: stroke.size,
      points: Array.isArray(stroke.points) ? stroke.points.map(canonicalPoint) : [],
    })),
    tags: [...note.tags],
    color: note.color,
    pinned: Boolean(note.pinned),
    collapsed: Boolean(note.collapsed),
    createdAt: note.createdAt,
    updatedAt: note.updatedAt,
  };
}

export function canonicalNoteJson(note: Note): string {
  return JSON.stringify(canonicalNote(note));
}

// cyrb53 over UTF-16 code units, seeded with the text's length, in base 36.
export function cyrb53(text: string): string {
  const seed = text.length;
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ unit, 2654435761);
    h2 = Math.imul(h2 ^ unit, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507);
  h1 ^= Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507);
  h2 ^= Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
}

export function changeHash(note: Note): string {
  return cyrb53(canonicalNoteJson(note));
}
