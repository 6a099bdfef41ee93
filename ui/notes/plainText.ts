// The plain text of a note body, computed once per distinct body and kept in a bounded cache,
// since the board filters every note on every keystroke.
import { BoundedCache } from './boundedCache';
import { ALLOWED_TAGS, readParsedBody } from './sanitize';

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

// Markup as the sanitiser writes it: allowed tags without attributes, and text whose only
// references are the three it escapes. Parsing such markup keeps every character of its text, in
// order (no tables, raw text or preformatted elements; no carriage return or NUL to normalise),
// so its text is the markup without the tags.
const SIMPLE_TAGS = [...ALLOWED_TAGS].map((tag) => tag.toLowerCase()).join('|');
export const SIMPLE_MARKUP = new RegExp(`^(?:[^<&\\r\\0]|&(?:amp|lt|gt);|<\\/?(?:${SIMPLE_TAGS})>)*$`, 'i');
const TAG = /<[^>]*>/g;
const REFERENCE = /&(amp|lt|gt);/g;
const REFERENCED: Record<string, string> = { amp: '&', lt: '<', gt: '>' };

function convert(markup: string): PlainText {
  if (markup === '') return { text: '' };
  const marked = markup.replace(/<br\s*\/?>/gi, '\n').replace(/<\/(?:div|p|li)>/gi, '\n');
  const text = SIMPLE_MARKUP.test(markup)
    ? marked.replace(TAG, '').replace(REFERENCE, (_reference, name: string) => REFERENCED[name] ?? '')
    : readParsedBody(marked, (body) => body.textContent ?? '');
  return { text: text.replace(/\n{2,}/g, '\n').trim() };
}

export function noteHtmlToText(markup: string): string {
  return cache.get(markup, convert).text;
}

// The plain text lower-cased, for the search.
export function lowerPlainText(markup: string): string {
  const entry = cache.get(markup, convert);
  return (entry.lower ??= entry.text.toLowerCase());
}
