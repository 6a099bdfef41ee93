import { describe, expect, it } from 'vitest';

import type { ChecklistItem } from '../notes/model';
import { createNote } from '../notes/model';
import { cardCheckLines, cardCheckSummary, cardExcerpt, cardTags, cardView } from './cardContent';

const items = (...done: boolean[]): ChecklistItem[] =>
  done.map((value, index) => ({ id: `c${index}`, text: `item ${index + 1}`, done: value }));

describe('card content', () => {
  it.each([
    ['', ''],
    ['One line', ''],
    ['Title<br>second<br>third', 'second third'],
    ['<p>Title</p><p></p><p>after a blank line</p>', 'after a blank line'],
  ])('the excerpt of %j is %j', (html, excerpt) => {
    expect(cardExcerpt(createNote({ html }))).toBe(excerpt);
  });

  it('shows four checklist lines and counts every item', () => {
    const checklist = items(true, false, true, false, true, true);
    expect(cardCheckLines(checklist)).toEqual([
      { text: '☑ item 1', done: true },
      { text: '☐ item 2', done: false },
      { text: '☑ item 3', done: true },
      { text: '☐ item 4', done: false },
    ]);
    expect(cardCheckSummary(checklist)).toBe('4/6 done');
  });

  it.each([
    [[], ''],
    [['work'], '#work'],
    [['work', 'trip'], '#work #trip'],
  ])('tags %j read %j', (tags, text) => {
    expect(cardTags(tags)).toBe(text);
  });

  it('gives one view per note object, and a fresh one for a replaced note', () => {
    const note = createNote({ html: 'Plan<br>pack bags', checklist: items(true, false), tags: ['trip'] });
    const view = cardView(note);
    expect(view).toStrictEqual({
      title: 'Plan',
      excerpt: 'pack bags',
      checkLines: cardCheckLines(note.checklist),
      checkSummary: '1/2 done',
      tags: '#trip',
    });
    expect(cardView(note)).toBe(view);
    expect(cardView({ ...note, html: 'Trip' })).toMatchObject({ title: 'Trip', excerpt: '' });
  });
});
