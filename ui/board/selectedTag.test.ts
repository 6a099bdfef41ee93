import { describe, expect, it } from 'vitest';

import { keptTag } from './selectedTag';

describe('keptTag', () => {
  it.each([
    ['no tag selected', null, ['work'], null],
    ['a tag still carried', 'work', ['home', 'work'], 'work'],
    ['a tag no note carries any more', 'work', ['home'], null],
    ['the last tag gone', 'work', [], null],
    ['only a tag differing in case', 'work', ['Work'], null],
  ])('%s', (_case, selected, tags, expected) => {
    expect(keptTag(selected, tags)).toBe(expected);
  });
});
