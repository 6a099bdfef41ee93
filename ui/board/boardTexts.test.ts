import { describe, expect, it } from 'vitest';

import {
  failureText,
  footerText,
  importedToast,
  previewHeading,
  previewMoreLine,
  previewTitles,
  renamedSentence,
  savedToast,
} from './boardTexts';
import type { ImportPlan } from '../note-files/importPlan';

const planOf = (count: number): ImportPlan => ({
  items: [],
  count,
  renamedCount: 0,
  titles: Array.from({ length: count }, (_, index) => `t${index + 1}`),
});

describe('board texts', () => {
  it.each([
    [0, '0 notes', 'Import 0 notes?', 'Saved 0 notes.', 'Imported 0 notes.'],
    [1, '1 note', 'Import 1 note?', 'Saved 1 note.', 'Imported 1 note.'],
    [2, '2 notes', 'Import 2 notes?', 'Saved 2 notes.', 'Imported 2 notes.'],
  ])('a count of %i', (count, footer, heading, saved, imported) => {
    expect([footerText(count, 'K'), previewHeading(count), savedToast(count), importedToast(count)]).toEqual([
      `${footer} · saved only on this computer · quick capture K`,
      heading,
      saved,
      imported,
    ]);
  });

  it.each([
    [8, ['t1', 't2', 't3', 't4', 't5', 't6', 't7', 't8'], null],
    [9, ['t1', 't2', 't3', 't4', 't5', 't6', 't7', 't8'], '…and 1 more'],
    [2, ['t1', 't2'], null],
  ])('a preview of %i notes lists the first eight titles', (count, titles, more) => {
    expect(previewTitles(planOf(count))).toEqual(titles);
    expect(previewMoreLine(planOf(count))).toBe(more);
  });

  it.each([
    [0, null],
    [
      1,
      '1 of these is already in your notes, so it will be added as new copies. Your existing notes are not changed.',
    ],
    [
      2,
      '2 of these are already in your notes, so they will be added as new copies. Your existing notes are not changed.',
    ],
  ])('%i notes already present', (renamed, sentence) => {
    expect(renamedSentence(renamed)).toBe(sentence);
  });

  it.each([
    [new Error('This Quillet file has no notes in it.'), 'This Quillet file has no notes in it.'],
    ['File is too large', 'Could not save the file.'],
    [{ message: 'not an error object' }, 'Could not save the file.'],
  ])('shows %o as %j', (failure, text) => {
    expect(failureText(failure, 'Could not save the file.')).toBe(text);
  });
});
