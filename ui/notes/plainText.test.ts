import { expect, it } from 'vitest';

import { isSimpleMarkup } from './markupScan';
import { ALLOWED_TAGS } from './allowedTags';

it('counts every tag the sanitiser keeps, opened or closed, in either case, as simple markup', () => {
  for (const tag of ALLOWED_TAGS) {
    for (const name of [tag, tag.toLowerCase()]) expect(isSimpleMarkup(`<${name}>x</${name}>`), name).toBe(true);
  }
});

it('counts a tag outside that list as not simple', () => {
  for (const markup of ['<a>x</a>', '<TABLE>', '</pre>', '<bx>', '<spans>']) {
    expect(isSimpleMarkup(markup), markup).toBe(false);
  }
});
