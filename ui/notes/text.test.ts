import { describe, expect, it } from 'vitest';

import { createNote, type Note } from './model';
import { collectTags, noteHtmlToText, noteMatchesSearch, noteTitle, parseTagInput, sortNotesForBoard } from './text';

function note(fields: Partial<Note>): Note {
  return createNote({ id: 'n', createdAt: 0, updatedAt: 0, ...fields });
}

describe('noteHtmlToText', () => {
  it.each([
    ['empty', '', ''],
    ['paragraphs around a lone break', '<div>a</div><div><br></div><div>b</div>', 'a\nb'],
    ['breaks in any case and form', 'a<BR>b<br />c<Br/>d', 'a\nb\nc\nd'],
    ['list items and paragraphs', '<ul><li>x</li><li>y</li></ul><P>z</P>', 'x\ny\nz'],
    ['entities decoded, ends trimmed', '  <b>a &amp; b&nbsp;&lt;c&gt;</b>  ', 'a & b\u00a0<c>'],
    ['markup that closes the body early', '<p>a</p></body><p>b</p>', 'a\nb'],
    ['misnested tags of the sanitised form', '<b>1<p>2</b>3</p><ul> <li>4<i>5</ul>6', '123\n 456'],
    ['escaped text', '<p>a &amp;lt; b&gt;c</p>', 'a &lt; b>c'],
    ['a table', '<div><table>a<tr><td>b</td></tr></table></div>', 'ab'],
  ])('gives the text of %s', (_name, html, text) => {
    expect(noteHtmlToText(html)).toBe(text);
  });
});

describe('noteTitle', () => {
  const long = 'x'.repeat(100);
  it.each([
    ['the first non-blank line', note({ html: '<div> </div><div>  Groceries </div><div>milk</div>' }), 'Groceries'],
    ['a long first line cut to 60', note({ html: `<p>${long}</p>` }), long.slice(0, 60)],
    [
      'the first non-blank checklist item',
      note({ checklist: [{ id: 'a', text: '  ', done: false }, { id: 'b', text: ' Milk ', done: true }] }),
      'Milk',
    ],
    ['ink only', note({ strokes: [{ color: '#1d2433', size: 4, points: [[1, 2, 0.5]] }] }), 'Handwritten note'],
    ['nothing', note({}), 'Empty note'],
  ])('takes %s', (_name, given, title) => {
    expect(noteTitle(given)).toBe(title);
  });

  it('counts UTF-16 code units when cutting', () => {
    const title = noteTitle(note({ html: '😀'.repeat(40) }));
    expect(title.length).toBe(60);
  });
});

describe('parseTagInput', () => {
  it.each([
    ['#Work,home  #work ##x#y', ['work', 'home', 'x#y']],
    ['', []],
    [' , ,, ', []],
    ['# ## Tab\tNEW\nnew', ['tab', 'new']],
  ])('parses %j', (input, tags) => {
    expect(parseTagInput(input)).toEqual(tags);
  });
});

describe('collectTags', () => {
  it('lists each tag once, ordered by code units', () => {
    const notes = [note({ tags: ['a', '9', 'Z'] }), note({ tags: ['10', 'a', 'é'] })];
    expect(collectTags(notes)).toEqual(['10', '9', 'Z', 'a', 'é']);
  });
});

describe('noteMatchesSearch', () => {
  const shopping = note({
    html: '<div>Buy <b>Milk</b></div><div>and bread</div>',
    checklist: [{ id: 'c', text: 'Call Alice', done: false }],
    tags: ['Work', 'home'],
  });
  it.each([
    ['a lone #', '#', null, false],
    ['only spaces', '   \t ', null, true],
    ['nothing', '', null, true],
    ['two words, both present', 'milk BREAD', null, true],
    ['two words, one missing', 'milk cheese', null, false],
    ['a checklist word', 'alice', null, true],
    ['a word across a line break', 'milkand', null, false],
    ['a tag word as stored', '#home', null, true],
    ['a tag word lower-cased against a capital tag', '#work', null, false],
    ['a term inside a tag', 'om', null, true],
    ['a term against a capital tag', 'wor', null, false],
    ['the selected tag exactly', '', 'Work', true],
    ['a selected tag of another case', '', 'work', false],
    ['an empty selected tag', 'milk', '', true],
  ])('%s', (_name, search, tag, shown) => {
    expect(noteMatchesSearch(shopping, search, tag)).toBe(shown);
  });
});

describe('sortNotesForBoard', () => {
  it('puts pinned notes first, then the latest change, ties in given order', () => {
    const year = 365 * 24 * 3600 * 1000;
    const now = 10 * year;
    const notes = [
      note({ id: 'old-pinned', pinned: true, updatedAt: now - year }),
      note({ id: 'recent', updatedAt: now - 60_000 }),
      note({ id: 'tie-1', updatedAt: 5 }),
      note({ id: 'newest', updatedAt: now }),
      note({ id: 'tie-2', updatedAt: 5 }),
      note({ id: 'pinned-new', pinned: true, updatedAt: now }),
    ];
    const given = [...notes];
    expect(sortNotesForBoard(notes).map((n) => n.id)).toEqual([
      'pinned-new',
      'old-pinned',
      'newest',
      'recent',
      'tie-1',
      'tie-2',
    ]);
    expect(notes).toEqual(given);
  });
});
