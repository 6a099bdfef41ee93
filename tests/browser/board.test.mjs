// The board of the built web UI in Chromium without the host: notes live in local storage, a new
// note opens in its own browser window, export is a download and import reads a chosen file.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { builtUiInChromium } from './built_ui.mjs';

const NOTES_KEY = 'quillet.notes';

const seeded = (id, html, tags, updatedAt) => ({
  id,
  html,
  checklist: [],
  strokes: [],
  tags,
  color: 'mint',
  pinned: false,
  collapsed: false,
  createdAt: 1,
  updatedAt,
});

describe('board in Chromium', () => {
  const ui = builtUiInChromium();
  let folder;

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'quillet-board-'));
  });
  after(async () => {
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  const storedNotes = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '[]'), NOTES_KEY);
  const cardTitles = (page) => page.locator('.card h3').allTextContents();
  const footer = (page) => page.locator('.board-foot').textContent();

  async function waitForCards(page, count) {
    await page.waitForFunction((n) => document.querySelectorAll('.card').length === n, count);
  }

  it('creates, finds, exports, imports and deletes notes', async () => {
    const page = await ui.browser.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${ui.server.origin}/index.html`);
    assert.equal(await page.locator('.empty .strong').textContent(), 'No notes yet.');
    assert.equal(await footer(page), '0 notes · saved only on this computer · quick capture Ctrl+Shift+N');

    // A new note opens as its own window; what is typed there reaches the board.
    const [popup] = await Promise.all([
      page.waitForEvent('popup'),
      page.getByRole('button', { name: '+ New note' }).click(),
    ]);
    await popup.locator('.editor').click();
    await popup.keyboard.type('Groceries');
    await popup.keyboard.press('Shift+Enter');
    await popup.keyboard.type('milk and eggs');
    await popup.getByLabel('Tags').fill('#shop');
    await popup.getByLabel('Tags').press('Enter');
    await page.waitForFunction(() => document.querySelector('.card-tags')?.textContent === '#shop');
    await popup.close();
    assert.deepEqual(await cardTitles(page), ['Groceries']);
    assert.equal(await page.locator('.card-text').textContent(), 'milk and eggs');

    await page.evaluate(
      ([key, extra]) => {
        localStorage.setItem(key, JSON.stringify([...JSON.parse(localStorage.getItem(key)), ...extra]));
        window.dispatchEvent(new Event('quillet-changed'));
      },
      [NOTES_KEY, [seeded('w1', 'Quarterly plan', ['work'], 1), seeded('w2', 'Team lunch', ['work'], 2)]],
    );
    await waitForCards(page, 3);
    assert.match(await footer(page), /^3 notes · /);
    assert.deepEqual(await page.locator('.chip').allTextContents(), ['All', '#shop', '#work']);

    await page.locator('#search').fill('lunch');
    await waitForCards(page, 1);
    assert.deepEqual(await cardTitles(page), ['Team lunch']);
    await page.locator('#search').fill('');
    await page.getByRole('button', { name: '#work' }).click();
    await waitForCards(page, 2);

    // The notes shown now leave as a download.
    await page.getByRole('button', { name: 'Export ▾' }).click();
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('menuitem', { name: 'Notes shown now (2)…' }).click(),
    ]);
    assert.equal(download.suggestedFilename(), 'Quillet #work.quillet');
    const file = join(folder, download.suggestedFilename());
    await download.saveAs(file);
    assert.equal(await page.getByRole('status').textContent(), 'Saved 2 notes.');

    // The same file comes back through the import menu, as copies of the notes it holds.
    await page.getByRole('button', { name: 'Import ▾' }).click();
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.getByRole('menuitem', { name: 'From a Quillet file…' }).click(),
    ]);
    await chooser.setFiles(file);
    const preview = page.getByRole('dialog');
    assert.equal(await preview.locator('#imp-title').textContent(), 'Import 2 notes?');
    assert.deepEqual(await preview.locator('.preview-list li').allTextContents(), ['Team lunch', 'Quarterly plan']);
    const previewText = await preview.textContent();
    assert.match(previewText, /From Quillet #work\.quillet/);
    assert.match(previewText, /2 of these are already in your notes, so they will be added as new copies/);
    await preview.getByRole('button', { name: 'Import' }).click();
    await page.getByRole('status').filter({ hasText: 'Imported 2 notes.' }).waitFor();
    await waitForCards(page, 4);
    assert.equal((await storedNotes(page)).length, 5);

    // Deleting asks first; Cancel keeps the note.
    await page.getByRole('button', { name: 'All' }).click();
    await waitForCards(page, 5);
    const groceries = page.locator('.card', { hasText: 'Groceries' });
    await groceries.getByTitle('Delete note').click();
    assert.equal(await page.getByRole('alertdialog').textContent(), "Delete this note? This can't be undone.CancelOK");
    await page.getByRole('button', { name: 'Cancel' }).click();
    assert.equal((await storedNotes(page)).length, 5);
    await groceries.getByTitle('Delete note').click();
    await page.getByRole('button', { name: 'OK' }).click();
    await waitForCards(page, 4);
    assert.ok((await storedNotes(page)).every((note) => !note.html.startsWith('Groceries')));

    // Without the host there is no sync chip; the account dialog still opens, signed out.
    assert.equal(await page.locator('.sync-chip').count(), 0);
    await page.getByRole('button', { name: 'Account' }).click();
    assert.equal(await page.getByRole('dialog').locator('h2').textContent(), 'Sign in to Vantorel');
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('draws the look of its stylesheet', async () => {
    const page = await ui.browser.context.newPage();
    await page.goto(`${ui.server.origin}/index.html`);
    await page.evaluate(
      ([key, notes]) => {
        localStorage.setItem(key, JSON.stringify(notes));
        window.dispatchEvent(new Event('quillet-changed'));
      },
      [NOTES_KEY, [{ ...seeded('d', 'Dark', ['x'], 1), color: 'slate' }]],
    );
    await waitForCards(page, 1);
    const look = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return {
        accent: style('.board-top h1 span').color,
        card: [style('.card').backgroundColor, style('.card').borderTopColor, style('.card').color],
        tags: style('.card-dark .card-tags').color,
        chip: [style('.chip.on').backgroundColor, style('.chip.on').color],
        grid: style('.grid').gridTemplateColumns !== 'none',
      };
    });
    assert.deepEqual(look, {
      accent: 'rgb(255, 138, 42)',
      card: ['rgb(43, 52, 70)', 'rgb(70, 82, 107)', 'rgb(238, 241, 247)'],
      tags: 'rgb(185, 194, 211)',
      chip: ['rgb(13, 42, 94)', 'rgb(255, 255, 255)'],
      grid: true,
    });
    await page.close();
  });

  it('gives each card of the first row room for all it shows', async () => {
    const page = await ui.browser.context.newPage();
    await page.setViewportSize({ width: 960, height: 680 });
    await page.goto(`${ui.server.origin}/index.html`);
    const full = (id, withInk) => ({
      ...seeded(id, `${id}<br>${'a few more words '.repeat(12)}`, ['x'], 1),
      checklist: Array.from({ length: 6 }, (_, k) => ({ id: `c${k}`, text: `item ${k}`, done: k < 3 })),
      strokes: withInk ? [{ color: '#000000', size: 4, points: [[0, 0, 0.5], [120, 60, 0.5]] }] : [],
    });
    await page.evaluate(
      ([key, notes]) => {
        localStorage.setItem(key, JSON.stringify(notes));
        window.dispatchEvent(new Event('quillet-changed'));
      },
      [NOTES_KEY, Array.from({ length: 12 }, (_, i) => full(`n${i}`, i % 2 === 1))],
    );
    await waitForCards(page, 12);
    // Cards skip their layout until a rendering update has found them on screen.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    // A fixed-height scrolling grid once squeezed its rows to their minimum, hiding excerpts and ink.
    const rooms = await page.evaluate(() =>
      [...document.querySelectorAll('.card')].slice(0, 4).map((card) => ({
        fits: card.scrollHeight <= card.clientHeight,
        excerpt: card.querySelector('.card-text').getBoundingClientRect().height > 0,
      })),
    );
    assert.deepEqual(rooms, Array(4).fill({ fits: true, excerpt: true }));
    await page.close();
  });
});
