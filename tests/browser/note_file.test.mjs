// The note file module in Chromium without the host: a file the program exports (download) is read
// back by the program (file input). The board has no export or import controls yet, so a test-only
// page built by Vite from the module drives it.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, truncate, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { buildTestPage } from './build_page.mjs';
import { launchChromium } from './chromium.mjs';
import { startStaticServer } from './static_server.mjs';

const PAGE_DIR = fileURLToPath(new URL('./note_file_page', import.meta.url));
const MAX_NOTE_FILE_BYTES = 52_428_800;

const NOTES = [
  {
    id: 'n1',
    html: '<p>Trip <b>plan</b> ✓ 😀</p>',
    checklist: [{ id: 'c1', text: ' passport ', done: true }],
    strokes: [{ color: '#1d2433', size: 3, points: [[1, 2, 0.5], [10.25, 20, 1]] }],
    tags: ['trip'],
    color: 'sky',
    pinned: true,
    collapsed: false,
    createdAt: 1767225600000,
    updatedAt: 1767225601000,
  },
  {
    id: 'n2',
    html: '',
    checklist: [],
    strokes: [],
    tags: [],
    color: 'slate',
    pinned: false,
    collapsed: true,
    createdAt: 1,
    updatedAt: 2,
  },
];

describe('note files in Chromium', () => {
  let folder;
  let server;
  let browser;

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'quillet-note-file-'));
    await buildTestPage(PAGE_DIR, join(folder, 'page'));
    server = await startStaticServer(join(folder, 'page'));
    browser = await launchChromium();
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  async function open() {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${server.origin}/index.html`, { waitUntil: 'load' });
    await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
    return { page, errors };
  }

  // Runs pickNoteFile in the page and answers its file chooser with `path`.
  async function pick(page, path, then) {
    const chooser = page.waitForEvent('filechooser');
    const result = page.evaluate(then);
    await (await chooser).setFiles(path);
    return result;
  }

  it('reads back a file it exported', async () => {
    const { page, errors } = await open();
    const download = page.waitForEvent('download');
    const returned = await page.evaluate(
      (notes) => window.noteFile.exportNotesFile(notes, 'Trip / plan', '#trip'),
      NOTES,
    );
    assert.equal(returned, 'Trip plan.quillet');
    const file = await download;
    assert.equal(file.suggestedFilename(), 'Trip plan.quillet');
    const path = join(folder, 'Trip plan.quillet');
    await file.saveAs(path);
    assert.deepEqual([...(await readFile(path)).subarray(0, 4)], [0x50, 0x4b, 0x03, 0x04]);

    const opened = await pick(page, path, async () => {
      const { pickNoteFile, parseNoteFile, planImport } = window.noteFile;
      const file = await pickNoteFile();
      const parsed = parseNoteFile(file.bytes);
      const plan = planImport(parsed, ['n2'], () => 'fresh');
      return {
        name: file.name,
        manifest: parsed.manifest,
        notes: parsed.notes,
        ids: plan.items.map((item) => item.note.id),
        titles: plan.titles,
        leftovers: document.querySelectorAll('input, a').length,
      };
    });
    assert.deepEqual(opened, {
      name: 'Trip plan.quillet',
      manifest: {
        format: 'quillet',
        version: 1,
        minor: 0,
        appVersion: '0.1.4',
        createdAt: opened.manifest.createdAt,
        kind: 'board',
        noteCount: 2,
        title: '#trip',
      },
      notes: NOTES,
      ids: ['n1', 'fresh'],
      titles: ['Trip plan ✓ 😀', 'Empty note'],
      leftovers: 0,
    });
    assert.equal(typeof opened.manifest.createdAt, 'number');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('refuses a chosen file over the size limit', async () => {
    const { page } = await open();
    const path = join(folder, 'big.quillet');
    await writeFile(path, '');
    await truncate(path, MAX_NOTE_FILE_BYTES + 1);
    const outcome = await pick(page, path, () =>
      window.noteFile.pickNoteFile().then(
        () => 'read',
        (error) => [error.name, error.message, error instanceof window.noteFile.NoteFileError],
      ),
    );
    assert.deepEqual(outcome, ['NoteFileError', 'This file is too big to be a Quillet file.', true]);
    await page.close();
  });
});
