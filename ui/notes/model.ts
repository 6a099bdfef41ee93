// What a note is, and the one normaliser every note passes before a page uses it.
import type { InkPoint, InkStroke } from './ink';
import { sanitizeNoteHtml } from './sanitize';

export type { InkPoint, InkStroke };

export interface ChecklistItem {
  id: string;
  text: string;
  done: boolean;
}

export interface PaletteEntry {
  label: string;
  bg: string;
  edge: string;
}

export const PALETTE = {
  sun: { label: 'Sunny', bg: '#fff1a8', edge: '#f2d65c' },
  peach: { label: 'Peach', bg: '#ffd9b8', edge: '#f5ad73' },
  rose: { label: 'Rose', bg: '#ffd0dc', edge: '#ef93ab' },
  mint: { label: 'Mint', bg: '#ccf2d9', edge: '#7fd3a0' },
  sky: { label: 'Sky', bg: '#cfe6ff', edge: '#86b8ef' },
  lilac: { label: 'Lilac', bg: '#e4d8ff', edge: '#ae96ec' },
  slate: { label: 'Night', bg: '#2b3446', edge: '#46526b' },
} as const satisfies Record<string, PaletteEntry>;

export type PaletteKey = keyof typeof PALETTE;

export const PALETTE_KEYS: readonly PaletteKey[] = ['sun', 'peach', 'rose', 'mint', 'sky', 'lilac', 'slate'];

export const DEFAULT_COLOR: PaletteKey = 'sun';

export interface Note {
  id: string;
  html: string;
  checklist: ChecklistItem[];
  strokes: InkStroke[];
  tags: string[];
  color: PaletteKey;
  pinned: boolean;
  collapsed: boolean;
  createdAt: number;
  updatedAt: number;
}

const NOTE_FIELDS = [
  'id',
  'html',
  'checklist',
  'strokes',
  'tags',
  'color',
  'pinned',
  'collapsed',
  'createdAt',
  'updatedAt',
] as const satisfies readonly (keyof Note)[];

// Prefix, time in base 36, then up to five random base-36 digits.
export function newId(prefix = 'n'): string {
  return prefix + Date.now().toString(36) + Math.random().toString(36).slice(2, 7);
}

export function isPaletteKey(value: unknown): value is PaletteKey {
  return typeof value === 'string' && (PALETTE_KEYS as readonly string[]).includes(value);
}

// Stored values read as flags: missing, null, false, 0 and "" are false; everything else
// (any other number, "false", empty arrays and objects) is true. Boolean() agrees on every JSON value.
export function isTruthy(value: unknown): boolean {
  return Boolean(value);
}

type JsonObject = Record<string, unknown>;

// Arrays count as objects here; they fail later for want of a string id.
export function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null;
}

// Every field present in `fields` replaces its default; one clock reading gives both times.
export function createNote(fields: Partial<Note> = {}): Note {
  const now = Date.now();
  const note: Note = {
    id: newId(),
    html: '',
    checklist: [],
    strokes: [],
    tags: [],
    color: DEFAULT_COLOR,
    pinned: false,
    collapsed: false,
    createdAt: now,
    updatedAt: now,
  };
  const target = note as unknown as JsonObject;
  for (const key of NOTE_FIELDS) {
    // A key given as undefined would leave the note without the field.
    if (fields[key] !== undefined) target[key] = fields[key];
  }
  return note;
}

function normalizeChecklist(value: unknown): ChecklistItem[] {
  if (!Array.isArray(value)) return [];
  const items: ChecklistItem[] = [];
  for (const element of value) {
    if (!isJsonObject(element) || typeof element.text !== 'string') continue;
    items.push({
      id: typeof element.id === 'string' ? element.id : newId('c'),
      text: element.text,
      done: isTruthy(element.done),
    });
  }
  return items;
}

function timeOr(value: unknown, now: () => number): number {
  return typeof value === 'number' ? value : now();
}

// A note with exactly the ten fields, or null when the value cannot be a note.
export function normalizeNote(value: unknown): Note | null {
  if (!isJsonObject(value)) return null;
  const { id } = value;
  if (typeof id !== 'string' || id === '') return null;
  let clock: number | undefined;
  const now = () => (clock ??= Date.now());
  return {
    id,
    html: typeof value.html === 'string' ? sanitizeNoteHtml(value.html) : '',
    checklist: normalizeChecklist(value.checklist),
    strokes: Array.isArray(value.strokes) ? (value.strokes as InkStroke[]) : [],
    tags: Array.isArray(value.tags) ? value.tags.filter((tag): tag is string => typeof tag === 'string') : [],
    color: isPaletteKey(value.color) ? value.color : DEFAULT_COLOR,
    pinned: isTruthy(value.pinned),
    collapsed: isTruthy(value.collapsed),
    createdAt: timeOr(value.createdAt, now),
    updatedAt: timeOr(value.updatedAt, now),
  };
}
