// The note window of the built web UI in Chromium without the host: edits reach local storage.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { builtUiInChromium } from './built_ui.mjs';

const NOTES_KEY = 'quillet.notes';

const seeded = {
  id: 'n1',
  html: '',
  checklist: [],
  strokes: [],
  tags: [],
  color: 'sun',
  pinned: false,
  collapsed: false,
  createdAt: 1,
  updatedAt: 1,
};

describe('note window in Chromium', () => {
  const ui = builtUiInChromium();

  // Seeds the store on the page's origin, then opens the note's page.
  async function openNote(note) {
    const page = await ui.browser.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${ui.server.origin}/index.html`);
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [NOTES_KEY, JSON.stringify([note])]);
    await page.goto(`${ui.server.origin}/index.html?note=${note.id}`);
    await page.locator('.note').waitFor();
    return { page, errors };
  }

  // Waits until the stored note satisfies the test, then gives it.
  async function storedNote(page, test) {
    const handle = await page.waitForFunction(
      ([key, source]) => {
        const note = JSON.parse(localStorage.getItem(key) ?? '[]')[0];
        return note && new Function('note', `return (${source})(note)`)(note) ? note : null;
      },
      [NOTES_KEY, test.toString()],
    );
    return handle.jsonValue();
  }

  it('saves text, checklist, ink, colour and tags to local storage', async () => {
    const { page, errors } = await openNote(seeded);
    await page.locator('.editor').click();
    await page.keyboard.type('Hello world');

    await page.getByTitle('Add a checklist item').click();
    await page.waitForFunction(() => document.activeElement?.classList.contains('check-text'));
    await page.keyboard.type('milk');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.id === document.querySelectorAll('.check-text')[1]?.id);
    await page.keyboard.type('eggs');
    await page.getByLabel('Done').first().check();

    await page.getByTitle('Pen (draw or write by hand)').click();
    const box = await page.getByLabel('Ink layer').boundingBox();
    await page.mouse.move(box.x + 20, box.y + 20);
    await page.mouse.down();
    for (let step = 1; step <= 10; step++) await page.mouse.move(box.x + 20 + step * 8, box.y + 20 + step * 3);
    await page.mouse.up();
    await page.getByTitle('Pen (draw or write by hand)').click();

    await page.getByTitle('Colour').click();
    await page.getByTitle('Mint').click();
    await page.getByLabel('Tags').fill('#Trip, work trip');
    await page.getByLabel('Tags').press('Enter');

    const note = await storedNote(page, (n) => n.html.includes('world') && n.tags.length > 0);
    assert.equal(note.html, 'Hello world');
    assert.deepEqual(
      note.checklist.map(({ text, done }) => ({ text, done })),
      [
        { text: 'milk', done: true },
        { text: 'eggs', done: false },
      ],
    );
    assert.equal(note.strokes.length, 1);
    const [stroke] = note.strokes;
    assert.deepEqual([stroke.color, stroke.size], ['#1d2433', 4]);
    assert.deepEqual(stroke.points[0], [20, 20, 0.5]);
    assert.deepEqual(stroke.points.at(-1), [100, 50, 0.5]);
    assert.equal(note.color, 'mint');
    assert.deepEqual(note.tags, ['trip', 'work']);
    assert.ok(note.updatedAt > 1);
    assert.equal(await page.getByLabel('Tags').inputValue(), '#trip #work');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('pastes plain text as text with line breaks, formats it, and collapses to the first line', async () => {
    const { page } = await openNote({ ...seeded, color: 'slate' });
    await page.locator('.editor').click();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'a <b> & c\nnext');
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    });
    const note = await storedNote(page, (n) => n.html !== '');
    assert.equal(note.html, 'a &lt;b&gt; &amp; c<br>next');
    await page.keyboard.press('Control+A');
    await page.getByTitle('Bold').click();
    const bold = await storedNote(page, (n) => n.html.startsWith('<b>'));
    assert.equal(bold.html, '<b>a &lt;b&gt; &amp; c<br>next</b>');
    await page.getByTitle('Collapse').click();
    assert.equal(await page.locator('.note-bar-title').textContent(), 'a <b> & c');
    assert.equal(await page.locator('.note-body').isHidden(), true);
    assert.equal(await page.locator('.note-tools').isHidden(), true);
    await page.close();
  });

  it('draws the look of its stylesheet', async () => {
    const { page } = await openNote({ ...seeded, color: 'slate', checklist: [{ id: 'c1', text: 'x', done: true }] });
    const look = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return {
        body: getComputedStyle(document.body).backgroundColor,
        note: [style('.note').backgroundColor, style('.note').borderTopColor, style('.note').color],
        bar: [style('.note-bar').height, style('.note-bar').backgroundColor],
        ico: [style('.ico').width, style('.ico').opacity],
        on: style('.tb').height,
        editor: [style('.editor').fontSize, style('.editor').lineHeight],
        done: [style('.done .check-text').opacity, style('.done .check-text').textDecorationLine],
        tags: [style('.note-tags input').fontSize, style('.note-tags input').borderTopStyle],
      };
    });
    assert.deepEqual(look, {
      body: 'rgba(0, 0, 0, 0)',
      note: ['rgb(43, 52, 70)', 'rgb(70, 82, 107)', 'rgb(238, 241, 247)'],
      bar: ['32px', 'rgb(70, 82, 107)'],
      ico: ['26px', '0.7'],
      on: '26px',
      editor: ['15px', '21.75px'],
      done: ['0.55', 'line-through'],
      tags: ['12px', 'dashed'],
    });
    await page.close();
  });

  it('deletes the note after the page asks', async () => {
    const { page } = await openNote(seeded);
    await page.getByTitle('Delete note').click();
    assert.equal(await page.getByRole('alertdialog').textContent(), "Delete this note? This can't be undone.CancelOK");
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.getByTitle('Delete note').click();
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    await page.waitForFunction((key) => localStorage.getItem(key) === '[]', NOTES_KEY);
    await page.close();
  });
});
