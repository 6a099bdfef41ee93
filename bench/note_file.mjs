// Building and reading a note file of 5,000 realistic notes in Chromium (the note file test page,
// no host): buildNoteFile and parseNoteFile, which sanitises every body with the browser's parser.
// Prints figures only; nothing is judged. Usage: node bench/note_file.mjs [--runs N]
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { withReadyPage } from './ready_page.mjs';
import { stats } from './stats.mjs';

const PAGE_DIR = fileURLToPath(new URL('../tests/browser/note_file_page', import.meta.url));
const runsAt = process.argv.indexOf('--runs');
const RUNS = runsAt > 0 ? Number(process.argv[runsAt + 1]) : 7;

// Runs in the page: about 500 characters of body, five checklist items, three strokes of 100 points.
function measure(runs) {
  const { buildNoteFile, parseNoteFile } = window.noteFile;
  const WORDS = 'call the plumber about the leak buy milk eggs bread and plan the weekend trip to the coast'.split(' ');
  const words = (seed, count) =>
    Array.from({ length: count }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(' ');
  const round = (value, places) => Math.round(value * 10 ** places) / 10 ** places;
  const stroke = (i, s) => ({
    color: '#1d2433',
    size: 3,
    points: Array.from({ length: 100 }, (_, p) => [
      round(40 + p * 2.5 + s * 7, 2),
      round(60 + Math.sin(p / 9 + i) * 30 + s * 40, 2),
      round(0.4 + (p % 10) / 20, 3),
    ]),
  });
  const notes = Array.from({ length: 5000 }, (_, i) => ({
    id: `n${(1767225600000 + i).toString(36)}abcde`,
    html:
      `<p><b>${words(i, 5)}</b></p><p>${words(i + 1, 30)}</p>` +
      `<ul><li>${words(i + 2, 8)}</li><li><i>${words(i + 3, 8)}</i></li><li>${words(i + 4, 8)}</li></ul>` +
      `<p>${words(i + 5, 16)}</p>`,
    checklist: Array.from({ length: 5 }, (_, c) => ({ id: `c${i}x${c}`, text: words(i + c, 3), done: c % 2 > 0 })),
    strokes: [stroke(i, 0), stroke(i, 1), stroke(i, 2)],
    tags: ['home', `t${i % 12}`],
    color: 'sun',
    pinned: false,
    collapsed: false,
    createdAt: 1767225600000 + i,
    updatedAt: 1767225600000 + i * 2,
  }));
  const time = (step) => {
    const start = performance.now();
    const result = step();
    return [performance.now() - start, result];
  };
  const build = [];
  const parse = [];
  let file;
  for (let run = 0; run < runs; run++) {
    const [built, bytes] = time(() => buildNoteFile(notes, 'Bench', 1767225600000));
    build.push(built);
    file = bytes;
    const [parsed, result] = time(() => parseNoteFile(bytes));
    if (result.notes.length !== notes.length) throw new Error('parse lost notes');
    parse.push(parsed);
  }
  const json = JSON.stringify({ notes }).length;
  const body = notes.reduce((sum, note) => sum + note.html.length, 0) / notes.length;
  return { build, parse, archive: file.length, json, body };
}

const folder = await mkdtemp(join(tmpdir(), 'quillet-note-file-bench-'));
try {
  const result = await withReadyPage(PAGE_DIR, join(folder, 'page'), (page) => page.evaluate(measure, RUNS));
  const mib = (bytes) => `${(bytes / 1048576).toFixed(2)} MiB`;
  console.log(`note file, 5,000 notes (body ${result.body.toFixed(0)} characters), Chromium, ${RUNS} runs`);
  console.log(`  archive ${mib(result.archive)}, notes.json ${mib(result.json)}`);
  console.log(`  buildNoteFile: ${stats(result.build, 0)}`);
  console.log(`  parseNoteFile: ${stats(result.parse, 0)}`);
} finally {
  await rm(folder, { recursive: true, force: true });
}
