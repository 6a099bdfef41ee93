// The plain text of a note body, computed once per distinct body and kept in a bounded cache,
// since the board filters every note on every keystroke.
import { parseBody } from './sanitize';

interface PlainText {
  text: string;
  lower?: string;
}

// Enough for every body of a large board; the least recently used body goes first beyond it.
export const PLAIN_TEXT_CACHE_LIMIT = 10_000;

const cache = new Map<string, PlainText>();

function convert(markup: string): string {
  if (markup === '') return '';
  const marked = markup.replace(/<br\s*\/?>/gi, '\n').replace(/<\/(?:div|p|li)>/gi, '\n');
  return (parseBody(marked).textContent ?? '').replace(/\n{2,}/g, '\n').trim();
}

function lookup(markup: string): PlainText {
  let entry = cache.get(markup);
  if (entry) {
    cache.delete(markup);
  } else {
    entry = { text: convert(markup) };
    if (cache.size >= PLAIN_TEXT_CACHE_LIMIT) cache.delete(cache.keys().next().value as string);
  }
  cache.set(markup, entry);
  return entry;
}

export function noteHtmlToText(markup: string): string {
  return lookup(markup).text;
}

// The plain text lower-cased, for the search.
export function lowerPlainText(markup: string): string {
  const entry = lookup(markup);
  return (entry.lower ??= entry.text.toLowerCase());
}

export function plainTextCacheSize(): number {
  return cache.size;
}
