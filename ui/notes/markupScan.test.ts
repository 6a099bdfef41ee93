import { describe, expect, it } from 'vitest';

import { isSanitizedForm, isSimpleMarkup } from './markupScan';
import { lowerPlainText, noteHtmlToText, plainTextByParse } from './plainText';
import { sanitizeByParse, sanitizeNoteHtml } from './sanitize';
import cases from './testing/markupCases.json';

const ALL = [...cases.sanitised, ...cases.reparsed];

// Bodies built from the pieces the scans look at, in every order a fixed seed gives.
function tagSoup(count: number): string[] {
  const pieces = ['<p>', '</p>', '<div>', '</div>', '<b>', '</b>', '<li>', '</li>', '<ul>', '</ul>', '<br>', '</br>',
    '<BR>', '<Span>', '</span>', 'a b', '&amp;', '&lt;', '&AMP;', '&Lt;', '>', '\n', ' ', '<i>', '</i>', '&'];
  let seed = 7;
  const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  return Array.from({ length: count }, () =>
    Array.from({ length: 1 + Math.floor(next() * 12) }, () => pieces[Math.floor(next() * pieces.length)]).join(''),
  );
}

describe('the sanitised-form scan', () => {
  it.each(cases.sanitised)('takes %j as already sanitised', (markup) => {
    expect(isSanitizedForm(markup)).toBe(true);
  });

  it.each(cases.reparsed)('leaves %j to the parse', (markup) => {
    expect(isSanitizedForm(markup)).toBe(false);
  });

  it('gives what the parse gives, for the table and for generated bodies', () => {
    for (const markup of [...ALL, ...tagSoup(2000)]) expect(sanitizeNoteHtml(markup), markup).toBe(sanitizeByParse(markup));
  });
});

describe('the plain text shortcut', () => {
  it('gives what the parse gives, for the table and for generated bodies', () => {
    for (const markup of [...ALL, ...tagSoup(2000)]) {
      expect(noteHtmlToText(markup), markup).toBe(plainTextByParse(markup));
      expect(lowerPlainText(markup), markup).toBe(plainTextByParse(markup).toLowerCase());
    }
  });

  it('leaves references other than the three lower-case ones to the parse', () => {
    for (const markup of ['&AMP;', '&Lt;', '&GT;', '&nbsp;', '&amp']) expect(isSimpleMarkup(markup), markup).toBe(false);
    expect(noteHtmlToText('<p>&Lt;&Gt;&AMP;</p>')).toBe('\u226a\u226b&');
  });

  it('scans a long body in one pass', () => {
    const body = `<div>${'word '.repeat(20_000)}</div>`;
    expect(isSimpleMarkup(body)).toBe(true);
    expect(isSanitizedForm(body)).toBe(true);
  });
});
