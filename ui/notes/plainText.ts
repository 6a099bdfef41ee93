// The plain text of a note body, computed once per distinct body and kept in a bounded cache,
// since the board filters every note on every keystroke.
import { BoundedCache } from './boundedCache';
import { isSimpleMarkup } from './markupScan';
import { readParsedBody } from './sanitize';

interface PlainText {
  text: string;
  lower?: string;
}

// Room for every body of a large board, twice over. Every saved edit of a body is a new key, so the
// code units kept (body, text and its lower-case copy) are bounded too: a long session of typing in a
// large note must not keep thousands of its copies.
const PLAIN_TEXT_CACHE_LIMIT = 20_000;
const PLAIN_TEXT_CACHE_CODE_UNITS = 32 * 1024 * 1024;

const cache = new BoundedCache<string, PlainText>(
  PLAIN_TEXT_CACHE_LIMIT,
  PLAIN_TEXT_CACHE_CODE_UNITS,
  (markup, entry) => markup.length + 2 * entry.text.length,
);

const TAG = /<[^>]*>/g;
const REFERENCE = /&(amp|lt|gt);/g;
const REFERENCED: Record<string, string> = { amp: '&', lt: '<', gt: '>' };

function markLines(markup: string): string {
  return markup.replace(/<br\s*\/?>/gi, '\n').replace(/<\/(?:div|p|li)>/gi, '\n');
}

function finish(text: string): string {
  return text.replace(/\n{2,}/g, '\n').trim();
}

// The plain text by the parse alone, as the fast path below must give it.
export function plainTextByParse(markup: string): string {
  if (markup === '') return '';
  return finish(readParsedBody(markLines(markup), (body) => body.textContent ?? ''));
}

function convert(markup: string): PlainText {
  if (markup === '') return { text: '' };
  if (!isSimpleMarkup(markup)) return { text: plainTextByParse(markup) };
  const text = markLines(markup)
    .replace(TAG, '')
    .replace(REFERENCE, (_reference, name: string) => REFERENCED[name] ?? '');
  return { text: finish(text) };
}

export function noteHtmlToText(markup: string): string {
  return cache.get(markup, convert).text;
}

// The plain text lower-cased, for the search.
export function lowerPlainText(markup: string): string {
  const entry = cache.get(markup, convert);
  return (entry.lower ??= entry.text.toLowerCase());
}
