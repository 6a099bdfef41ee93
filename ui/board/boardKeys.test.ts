import { describe, expect, it } from 'vitest';

import { boardKeyCommand } from './boardKeys';

const press = (key: string, modifiers: { metaKey?: boolean; ctrlKey?: boolean }) => ({
  key,
  metaKey: false,
  ctrlKey: false,
  ...modifiers,
});

describe('board keys', () => {
  it.each([
    ['n', { ctrlKey: true }, false, 'new-note'],
    ['N', { ctrlKey: true }, false, 'new-note'],
    ['f', { ctrlKey: true }, false, 'find'],
    ['F', { ctrlKey: true }, false, 'find'],
    ['n', { metaKey: true }, false, null],
    ['n', {}, false, null],
    ['x', { ctrlKey: true }, false, null],
    ['n', { metaKey: true }, true, 'new-note'],
    ['F', { metaKey: true }, true, 'find'],
    ['n', { ctrlKey: true }, true, null],
  ])('%s with %o (Mac: %s) gives %s', (key, modifiers, isMac, command) => {
    expect(boardKeyCommand(press(key, modifiers), isMac)).toBe(command);
  });
});
