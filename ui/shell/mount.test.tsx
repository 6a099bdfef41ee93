import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const rendered = vi.hoisted(() => [] as string[]);

vi.mock('../note-window/NoteWindowView', () => ({
  NoteWindowView: ({ id }: { id: string }) => {
    rendered.push(`note:${id}`);
    return <div className="note-window" />;
  },
}));
vi.mock('../board/BoardView', () => ({
  BoardView: () => {
    rendered.push('board');
    return <main className="board" />;
  },
}));

import { mountApp } from './mount';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}

describe('mountApp', () => {
  beforeEach(() => {
    globalThis.IS_REACT_ACT_ENVIRONMENT = true;
    rendered.length = 0;
    document.documentElement.removeAttribute('data-view');
    document.body.innerHTML = '<div id="root"></div>';
  });
  afterEach(() => {
    document.body.innerHTML = '';
  });

  it.each([
    ['/index.html', 'board', 'board', '.board'],
    ['/index.html?note=', 'board', 'board', '.board'],
    ['/index.html?note=abc', 'note', 'note:abc', '.note-window'],
    ['/index.html?note=x%20y+z', 'note', 'note:x y z', '.note-window'],
  ])('%s shows the %s view', async (address, view, component, selector) => {
    window.history.replaceState(null, '', address);
    await act(async () => mountApp());
    expect(document.documentElement.getAttribute('data-view')).toBe(view);
    expect(document.querySelector(`#root > ${selector}`)).not.toBeNull();
    // Strict mode renders each component twice in development; both renders are of the one view.
    expect(new Set(rendered)).toEqual(new Set([component]));
  });
});
