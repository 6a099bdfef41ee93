// The note window's pure rules: values it derives from the note and the user's input.
import type { InkStroke } from '../notes/ink';
import type { PaletteKey } from '../notes/model';
import { parseBody } from '../notes/sanitize';

export const TEXT_SAVE_DELAY_MS = 350;
export const GEOMETRY_SAVE_DELAY_MS = 400;
export const COLLAPSED_HEIGHT = 44;
export const MIN_EXPANDED_HEIGHT = 160;
export const INITIAL_EXPANDED_HEIGHT = 340;
export const INK_HISTORY_DEPTH = 50;
export const COLLAPSED_TITLE_LENGTH = 40;
export const REACH_GROWTH = 120;
export const DARK_NOTE_INK = '#f4f6fb';
export const DARK_COLOR: PaletteKey = 'slate';
// A reason longer than this is cut: the bar shows one line, its tooltip the rest.
export const UNSAVED_REASON_LENGTH = 300;

// Ampersands and angle brackets become decimal character references, line feeds line breaks.
export function plainTextToHtml(text: string): string {
  return text.replace(/[&<>]/g, (sign) => `&#${sign.charCodeAt(0)};`).replaceAll('\n', '<br>');
}

const BLOCKS: ReadonlySet<string> = new Set(['DIV', 'P', 'LI', 'UL', 'OL']);

// The text as the editor lays it out: blocks and line breaks start new lines, and white space in the
// markup (line feeds too) shows as one space. The editor is hidden while collapsed, so its own
// rendered text cannot be read then.
function renderedText(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return (node.nodeValue ?? '').replace(/[ \t\n\r\f]+/g, ' ');
  if (node.nodeName === 'BR') return '\n';
  const inner = [...node.childNodes].map(renderedText).join('');
  return BLOCKS.has(node.nodeName) ? `\n${inner}\n` : inner;
}

// The first line with text, cut by code points so an emoji is never halved.
export function collapsedTitle(editorHtml: string): string {
  const line = renderedText(parseBody(editorHtml))
    .split('\n')
    .find((candidate) => /\S/.test(candidate));
  if (line === undefined) return 'Note';
  return [...line.trim()].slice(0, COLLAPSED_TITLE_LENGTH).join('');
}

export function tagTextOf(tags: readonly string[]): string {
  return tags.map((tag) => `#${tag}`).join(' ');
}

// Newest last; the oldest entries go first once the depth is reached.
export function pushInkHistory(history: readonly InkStroke[][], strokes: InkStroke[]): InkStroke[][] {
  return [...history, strokes].slice(-INK_HISTORY_DEPTH);
}

// The first pen colour would vanish on the dark note, so it is drawn light there.
export function inkColorFor(color: PaletteKey, penColor: string, firstPenColor: string): string {
  return color === DARK_COLOR && penColor === firstPenColor ? DARK_NOTE_INK : penColor;
}

export function grownReach(reachHeight: number, y: number): number {
  return Math.max(reachHeight, Math.ceil(y + REACH_GROWTH));
}

// Logical height to restore on expanding, from the physical height before collapsing.
export function rememberedHeight(physicalHeight: number, scaleFactor: number): number {
  return Math.max(physicalHeight / scaleFactor, MIN_EXPANDED_HEIGHT);
}

// A failure's own message for error objects; native commands and dialogs fail with plain text.
export function exportFailureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : 'Could not save the file.';
}

// The mark of a note whose last save failed and is tried again.
export function unsavedText(reason: string): string {
  return `Not saved: ${[...reason].slice(0, UNSAVED_REASON_LENGTH).join('')}. Trying again…`;
}
