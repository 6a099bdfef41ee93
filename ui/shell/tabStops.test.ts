import { afterEach, describe, expect, it } from 'vitest';

import { nextTabStop } from './tabStops';

afterEach(() => {
  document.body.innerHTML = '';
});

// A box of controls, some that Tab skips; ids name them.
function box(): HTMLElement {
  document.body.innerHTML = `
    <button id="outside"></button>
    <div id="box" tabindex="-1">
      <button id="a"></button>
      <p tabindex="-1" id="text"></p>
      <button id="off" disabled></button>
      <div hidden><button id="hidden"></button></div>
      <a id="anchor">no address</a>
      <input id="b">
      <a id="c" href="#x">link</a>
    </div>`;
  return document.getElementById('box')!;
}

describe('Tab inside a dialog', () => {
  it.each([
    ['forward from the first', 'a', false, 'b'],
    ['forward from the last goes round', 'c', false, 'a'],
    ['backward from the first goes round', 'a', true, 'c'],
    ['backward from the middle', 'b', true, 'a'],
    ['forward from outside starts at the first', 'outside', false, 'a'],
    ['backward from outside starts at the last', 'outside', true, 'c'],
    ['forward from the box itself', 'box', false, 'a'],
    ['forward from a control Tab skips', 'text', false, 'a'],
  ])('%s', (_case, from, backwards, to) => {
    const container = box();
    expect(nextTabStop(container, document.getElementById(from), backwards).id).toBe(to);
  });

  it('stays on the box when it has no control to stop at', () => {
    document.body.innerHTML = '<div id="box" tabindex="-1"><p>text</p><button disabled></button></div>';
    const container = document.getElementById('box')!;
    expect(nextTabStop(container, document.body, false)).toBe(container);
  });
});
