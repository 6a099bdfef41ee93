import { expect, it } from 'vitest';

import { changeTime, stampedNote } from './changeTime';
import { createNote } from './model';

it.each([
  ['the clock when it is ahead of the version changed', 100, 500, 500],
  ['one past the version changed when the clock is behind it', 900, 500, 901],
  ['one past the version changed when the clock shows the same time', 500, 500, 501],
])('a change time is %s', (_name, previous, now, expected) => {
  expect(changeTime(previous, now)).toBe(expected);
});

it('stamps a copy of the note and leaves the original as it was', () => {
  const note = createNote({ id: 'n1', html: 'a', createdAt: 5, updatedAt: 900 });
  expect(stampedNote(note, 500)).toEqual({ ...note, updatedAt: 901 });
  expect(note.updatedAt).toBe(900);
});
