import { describe, expect, it } from 'vitest';

import { baseName, exportFileBaseName } from './fileNames';

describe('exportFileBaseName', () => {
  it.each([
    ['a/b:c', 'a b c'],
    ['\\*?"<>|x', 'x'],
    ['   ', 'Quillet notes'],
    ['', 'Quillet notes'],
    ['tab\tnew\nline\u0000nul', 'tab new line nul'],
    ['  Shopping \u00a0\u2003 list\u2028 ', 'Shopping list'],
    ['next\u0085line', 'next line'],
    ['x'.repeat(100), 'x'.repeat(60)],
    [`${'a'.repeat(59)} b`, `${'a'.repeat(59)} `],
    ['#work', '#work'],
  ])('%j gives %j', (text, stem) => {
    expect(exportFileBaseName(text)).toBe(stem);
  });
});

describe('baseName', () => {
  it.each([
    ['/home/a/Notes.quillet', 'Notes.quillet'],
    ['C:\\Users\\a\\n.quillet', 'n.quillet'],
    ['/mixed\\sep/x.quillet', 'x.quillet'],
    ['plain.quillet', 'plain.quillet'],
    ['/home/a/', '/home/a/'],
  ])('%j gives %j', (path, name) => {
    expect(baseName(path)).toBe(name);
  });
});
