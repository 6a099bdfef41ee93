import { describe, expect, it } from 'vitest';

import { routeFromSearch } from './routing';

describe('routeFromSearch', () => {
  it.each([
    ['', null, 'board'],
    ['?note=', '', 'board'],
    ['?note=abc', 'abc', 'note'],
    ['?note=a%2Fb%20c%C3%A9', 'a/b cé', 'note'],
    ['?note=two+words', 'two words', 'note'],
    ['?note=first&note=second', 'first', 'note'],
    ['?other=1', null, 'board'],
  ])('%j gives id %j and view %s', (search, viewNoteId, view) => {
    expect(routeFromSearch(search)).toEqual({ viewNoteId, view });
  });
});
