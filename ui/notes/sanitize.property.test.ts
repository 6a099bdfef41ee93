import fc from 'fast-check';
import { expect, it } from 'vitest';

import { isSimpleMarkup } from './markupScan';
import { noteHtmlToText, plainTextByParse } from './plainText';
import { sanitizeNoteHtml } from './sanitize';
import { propertyRuns } from './testing/propertyRuns';

// Mostly the tags the sanitiser keeps, so that both plain-text paths are reached, with some it
// drops or unwraps, attributes, references, comments and stray characters.
const TAGS = ['b', 'strong', 'i', 'em', 'u', 's', 'ul', 'ol', 'li', 'div', 'p', 'span', 'B', 'LI'];
const OTHER_TAGS = ['a', 'table', 'td', 'pre', 'script', 'style', 'svg', 'textarea', 'template', 'title'];
const piece = fc.oneof(
  { weight: 4, arbitrary: fc.string({ maxLength: 6 }) },
  { weight: 4, arbitrary: fc.constantFrom(...TAGS).map((t) => `<${t}>`) },
  { weight: 4, arbitrary: fc.constantFrom(...TAGS).map((t) => `</${t}>`) },
  { weight: 2, arbitrary: fc.constantFrom('<br>', '<br/>', '<BR />', '\n', ' ', '&amp;', '&lt;', '&gt;', '&nbsp;', '&#65;') },
  { weight: 1, arbitrary: fc.constantFrom(...OTHER_TAGS).map((t) => `<${t} class="x">`) },
  { weight: 1, arbitrary: fc.constantFrom(...OTHER_TAGS).map((t) => `</${t}>`) },
  { weight: 1, arbitrary: fc.constantFrom('<', '>', '&', '\r', '\0', '<!--', '<!doctype x>', '"', "'", '=') },
);
// The test DOM repeats the text before a "-->" ("a-->" reads as "aa-->"), which the web view does not.
const markupArb = fc.array(piece, { maxLength: 24 }).map((pieces) => pieces.join('')).filter((m) => !m.includes('-->'));

it('sanitises and reads the text of any markup without an exception', () => {
  fc.assert(
    fc.property(markupArb, (markup) => {
      const clean = sanitizeNoteHtml(markup);
      expect(typeof clean).toBe('string');
      expect(typeof noteHtmlToText(markup)).toBe('string');
      expect(typeof noteHtmlToText(clean)).toBe('string');
    }),
    propertyRuns(400),
  );
});

it('reads the same text by the quick path for simple markup as by parsing it', () => {
  const parsed = plainTextByParse;
  fc.assert(
    fc.property(markupArb, (markup) => {
      const clean = sanitizeNoteHtml(markup);
      expect(noteHtmlToText(clean)).toBe(parsed(clean));
      // Markup cut inside a tag or comment would read otherwise with anything after it.
      if (isSimpleMarkup(markup)) expect(noteHtmlToText(markup)).toBe(parsed(markup));
    }),
    propertyRuns(400),
  );
});
