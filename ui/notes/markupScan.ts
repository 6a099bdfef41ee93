// Linear scans that tell when a body's markup needs no parse: a regular expression of one
// alternation per character backtracks per character in the web view's engine and costs more
// than the parse it was meant to avoid.
import { ALLOWED_TAGS } from './allowedTags';

const LOWER_TAGS: ReadonlySet<string> = new Set([...ALLOWED_TAGS].map((tag) => tag.toLowerCase()));
const LONGEST_TAG = Math.max(...[...LOWER_TAGS].map((tag) => tag.length));
const REFERENCES = ['&amp;', '&lt;', '&gt;'];

// The parser caps the depth of the tree it builds, so deep markup takes the parse.
const MAX_DEPTH = 128;

const LT = 0x3c;
const GT = 0x3e;
const AMP = 0x26;
const SLASH = 0x2f;
const CR = 0x0d;
const NUL = 0;

// The length of the reference at `at` when it is one of the three the sanitiser writes, else 0.
function referenceLength(markup: string, at: number): number {
  for (const reference of REFERENCES) if (markup.startsWith(reference, at)) return reference.length;
  return 0;
}

interface Tag {
  name: string;
  closing: boolean;
  end: number;
}

// The allowed tag without attributes at `at` ("<" there), or null.
function readTag(markup: string, at: number, lowerOnly: boolean): Tag | null {
  const closing = markup.charCodeAt(at + 1) === SLASH;
  const start = at + (closing ? 2 : 1);
  const close = markup.indexOf('>', start);
  if (close < 0 || close - start > LONGEST_TAG) return null;
  const written = markup.slice(start, close);
  const name = lowerOnly ? written : written.toLowerCase();
  return LOWER_TAGS.has(name) ? { name, closing, end: close + 1 } : null;
}

// Markup of allowed tags without attributes (either case, open or close, in any nesting), text
// without "<", carriage return or NUL, and "&" only in the three references the sanitiser writes.
// Parsing it keeps every character of its text in order, so its text is the markup without tags.
export function isSimpleMarkup(markup: string): boolean {
  let at = 0;
  while (at < markup.length) {
    const code = markup.charCodeAt(at);
    if (code === LT) {
      const tag = readTag(markup, at, false);
      if (!tag) return false;
      at = tag.end;
    } else if (code === AMP) {
      const length = referenceLength(markup, at);
      if (length === 0) return false;
      at += length;
    } else if (code === CR || code === NUL) {
      return false;
    } else {
      at += 1;
    }
  }
  return true;
}

// Tags that close an open p element, or an open li element as described in `opensLiSafely`.
const CLOSES_P: ReadonlySet<string> = new Set(['p', 'div', 'ul', 'ol', 'li']);

// An li start tag closes an open li unless a list element comes between them.
function opensLiSafely(open: readonly string[]): boolean {
  for (let index = open.length - 1; index >= 0; index -= 1) {
    const name = open[index];
    if (name === 'li') return false;
    if (name === 'ul' || name === 'ol') return true;
  }
  return true;
}

// Markup exactly as the sanitiser writes it, and that the parser builds into the tree it reads:
// lower-case allowed tags without attributes, every element but br closed in order, "<br>" never
// closed, text without "<", ">", carriage return or NUL and with "&" only in the three references,
// and no tag the parser would reorder (a block inside an open p, an li inside an li of the same
// list). Sanitising such markup gives it back unchanged.
export function isSanitizedForm(markup: string): boolean {
  const open: string[] = [];
  let paragraphs = 0;
  let at = 0;
  while (at < markup.length) {
    const code = markup.charCodeAt(at);
    if (code === LT) {
      const tag = readTag(markup, at, true);
      if (!tag) return false;
      at = tag.end;
      if (tag.closing) {
        if (tag.name === 'br' || open.pop() !== tag.name) return false;
        if (tag.name === 'p') paragraphs -= 1;
        continue;
      }
      if (tag.name === 'br') continue;
      if (paragraphs > 0 && CLOSES_P.has(tag.name)) return false;
      if (tag.name === 'li' && !opensLiSafely(open)) return false;
      if (tag.name === 'p') paragraphs += 1;
      open.push(tag.name);
      if (open.length > MAX_DEPTH) return false;
    } else if (code === AMP) {
      const length = referenceLength(markup, at);
      if (length === 0) return false;
      at += length;
    } else if (code === GT || code === CR || code === NUL) {
      return false;
    } else {
      at += 1;
    }
  }
  return open.length === 0;
}
