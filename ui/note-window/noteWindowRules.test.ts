import { describe, expect, it } from 'vitest';

import { NoteFileError } from '../note-files/noteFileError';
import {
  collapsedTitle,
  exportFailureText,
  plainTextToHtml,
  pushInkHistory,
  rememberedHeight,
} from './noteWindowRules';

describe('note window rules', () => {
  it.each([
    ['a <b> & c > d', 'a &#60;b&#62; &#38; c &#62; d'],
    ['one\ntwo\n', 'one<br>two<br>'],
    ['&#60;', '&#38;#60;'],
  ])('pastes plain %j as %j', (text, html) => {
    expect(plainTextToHtml(text)).toBe(html);
  });

  it.each([
    ['', 'Note'],
    ['<div> </div><br>', 'Note'],
    ['<br><div>second</div><div>third</div>', 'second'],
    ['<b>first</b><div>second</div>', 'first'],
    ['<ul><li> item </li></ul>tail', 'item'],
    ['a &lt;b&gt;<br>c', 'a <b>'],
    ['<p>pasted\n  from   a page</p><p>next</p>', 'pasted from a page'],
    ['x'.repeat(50), 'x'.repeat(40)],
    ['😀'.repeat(41), '😀'.repeat(40)],
  ])('titles a collapsed note holding %j as %j', (html, title) => {
    expect(collapsedTitle(html)).toBe(title);
  });

  it('keeps the newest 50 stroke lists', () => {
    let history: { color: string; size: number; points: [number, number, number][] }[][] = [];
    for (let i = 0; i < 60; i++) history = pushInkHistory(history, [{ color: '#000000', size: i, points: [] }]);
    expect(history.map((strokes) => strokes[0]!.size)).toEqual([...Array(50).keys()].map((i) => i + 10));
  });

  it.each([
    [680, 2, 340],
    [100, 1, 160],
    [333, 1.5, 222],
  ])('remembers %d physical pixels at scale %d as %d logical', (physical, scale, logical) => {
    expect(rememberedHeight(physical, scale)).toBe(logical);
  });

  it.each([
    [new NoteFileError('There are no notes to export.'), 'There are no notes to export.'],
    ['Permission denied (os error 13)', 'Could not save the file.'],
  ])('reports an export failure %j as %j', (failure, text) => {
    expect(exportFailureText(failure)).toBe(text);
  });
});
