import { expect, it } from 'vitest';

import { updateErrorText } from './updateErrorText';

const FALLBACK = 'The update could not be installed.';

const circular: Record<string, unknown> = { code: 7 };
circular.self = circular;

const blankWithMember = Object.assign(new Error('  '), { reason: 'disk full' });

class Failure {
  toString() {
    return 'custom failure';
  }
}

it.each<[string, unknown, string]>([
  ['an error keeps its message untrimmed', new Error('  download failed '), '  download failed '],
  ['an error with a blank message uses its members', blankWithMember, 'disk full'],
  ['an error with a blank message and no members uses its text form', new Error(''), 'Error'],
  ['a text', 'signature mismatch', 'signature mismatch'],
  ['a blank text', '  \n', FALLBACK],
  ['an empty text', '', FALLBACK],
  ['message before the other members', { message: 'm', error: 'e' }, 'm'],
  ['error when message is absent', { error: 'no route to host' }, 'no route to host'],
  ['msg after blank message and error', { message: ' ', error: '', msg: 'x' }, 'x'],
  ['reason last', { reason: 'r' }, 'r'],
  ['a member that is not text is skipped', { message: 42 }, '{"message":42}'],
  ['no such member: the JSON text', { code: 500 }, '{"code":500}'],
  ['an empty object', {}, FALLBACK],
  ['a circular object without a text form', circular, FALLBACK],
  ['an object with its own text form', new Failure(), 'custom failure'],
  ['an array', [1, 2], '[1,2]'],
  ['null', null, FALLBACK],
  ['undefined', undefined, FALLBACK],
  ['a number', 404, FALLBACK],
])('%s', (_name, failure, text) => {
  expect(updateErrorText(failure)).toBe(text);
});
