import { describe, expect, it } from 'vitest';

import { blockLongParagraphs, LONG_PARAGRAPH_LINES, pastedTextMarkup } from './lineBlocks';

const many = (make: (n: number) => string) => Array.from({ length: LONG_PARAGRAPH_LINES }, (_, n) => make(n)).join('');

function blocked(markup: string): string {
  const root = document.createElement('div');
  root.innerHTML = markup;
  blockLongParagraphs(root);
  return root.innerHTML;
}

describe('blockLongParagraphs', () => {
  it.each([
    ['lines ended by breaks', many((n) => `l${n}<br>`), many((n) => `<div>l${n}</div>`)],
    ['a last line without a break', many((n) => `l${n}<br>`) + 'end', many((n) => `<div>l${n}</div>`) + '<div>end</div>'],
    ['empty lines', many((n) => (n % 2 ? '<br>' : `<b>l${n}</b><br>`)), many((n) => (n % 2 ? '<div><br></div>' : `<div><b>l${n}</b></div>`))],
    [
      'blocks and lists between the lines',
      '<ul><li>x</li></ul>' + many((n) => `l${n}<br>`) + '<div>d</div>tail',
      '<ul><li>x</li></ul>' + many((n) => `<div>l${n}</div>`) + '<div>d</div><div>tail</div>',
    ],
  ])('puts each line in a block: %s', (_name, markup, expected) => {
    expect(blocked(markup)).toBe(expected);
  });

  it('leaves a paragraph of fewer lines as it is', () => {
    const markup = 'a<br>'.repeat(LONG_PARAGRAPH_LINES - 1) + '<div>x</div>';
    expect(blocked(markup)).toBe(markup);
  });
});

describe('pastedTextMarkup', () => {
  it('keeps the spaces of a long paste that a block would collapse', () => {
    const lines = Array.from({ length: LONG_PARAGRAPH_LINES + 1 }, () => ' a  b ');
    expect(pastedTextMarkup(lines.join('\n'))).toBe('<div>&#160;a&#160; b&#160;</div>'.repeat(LONG_PARAGRAPH_LINES + 1));
  });

  it('gives a short paste line breaks and a long one a block per line, escaped alike', () => {
    expect(pastedTextMarkup('a<b\n&c')).toBe('a&#60;b<br>&#38;c');
    const long = Array.from({ length: LONG_PARAGRAPH_LINES + 1 }, (_, n) => (n === 1 ? '' : `<${n}>`)).join('\n');
    expect(pastedTextMarkup(long)).toBe(
      Array.from({ length: LONG_PARAGRAPH_LINES + 1 }, (_, n) => (n === 1 ? '<div><br></div>' : `<div>&#60;${n}&#62;</div>`)).join(''),
    );
  });
});
