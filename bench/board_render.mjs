// The board of the built web UI in Chromium (no host) with 1,000 notes in local storage: the page
// loaded until the grid holds every card and a frame has run, and a search keystroke until the grid
// has followed it and a frame has run. Prints figures only; nothing is judged.
// Usage: node bench/board_render.mjs [--runs N]   (needs the web build in dist/)
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { launchChromium } from '../tests/browser/chromium.mjs';
import { startStaticServer } from '../tests/browser/static_server.mjs';
import { stats } from './stats.mjs';

const DIST = fileURLToPath(new URL('../dist', import.meta.url));
const runsAt = process.argv.indexOf('--runs');
const RUNS = runsAt > 0 ? Number(process.argv[runsAt + 1]) : 9;
const NOTE_COUNT = 1000;
const NOTES_KEY = 'quillet.notes';
const SEARCH_KEY = 'z'; // in half of the topics only

// Deterministic notes: a topic and two to four paragraphs, a checklist on every third, up to three tags, every
// fifth with three ink strokes of 80 points, every palette colour, a few pinned.
function makeNotes(count) {
  const WORDS = (
    'call the plumber about the kitchen leak buy milk eggs bread and coffee plan the weekend trip ' +
    'to the coast book a table for friday renew passport send invoice water plants pick up parcel'
  ).split(' ');
  const TOPICS = ['pizza', 'garden', 'zoo', 'dentist', 'jazz', 'school', 'blazer', 'taxes', 'puzzle', 'recipes'];
  const TAGS = ['home', 'work', 'trip', 'shopping', 'ideas', 'family', 'health', 'money', 'garden', 'car'];
  const COLORS = ['sun', 'peach', 'rose', 'mint', 'sky', 'lilac', 'slate'];
  const words = (seed, n) => Array.from({ length: n }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(' ');
  const stroke = (i, s) => ({
    color: ['#1d2433', '#d93a2b', '#1f6fd1'][s],
    size: [2, 4, 8][s],
    points: Array.from({ length: 80 }, (_, p) => [
      Math.round((20 + p * 3 + s * 5) * 10) / 10,
      Math.round((40 + Math.sin(p / 8 + i) * 20 + s * 30) * 10) / 10,
      Math.round((0.4 + (p % 10) / 20) * 100) / 100,
    ]),
  });
  return Array.from({ length: count }, (_, i) => {
    const paragraphs = Array.from({ length: 2 + (i % 3) }, (_, p) =>
      p === 0 ? `<p>${TOPICS[(i * 3) % TOPICS.length]} ${words(i, 3)}</p>` : `<p>${words(i + p, 14)}</p>`,
    );
    return {
      id: `n${(1767225600000 + i).toString(36)}b${i}`,
      html: paragraphs.join(''),
      checklist:
        i % 3 === 0
          ? Array.from({ length: 3 + (i % 4) }, (_, c) => ({
              id: `c${i}x${c}`,
              text: words(i + c, 3),
              done: c % 2 > 0,
            }))
          : [],
      strokes: i % 5 === 0 ? [0, 1, 2].map((s) => stroke(i, s)) : [],
      tags: TAGS.filter((_, t) => (i + t * 3) % 7 === 0).slice(0, 3),
      color: COLORS[i % COLORS.length],
      pinned: i % 50 === 0,
      collapsed: false,
      createdAt: 1767225600000 + i * 60000,
      updatedAt: 1767225600000 + i * 90000,
    };
  });
}

// Runs at the start of every load: notes when the page first renders anything (the mount), and
// when the grid first holds `expected` cards; then waits out one frame (rAF, then a task after it).
function watchLoad(expected) {
  const times = { mounted: null, rendered: null };
  window.boardBench = times;
  const observer = new MutationObserver(() => {
    if (times.mounted === null && document.getElementById('root')?.firstChild) times.mounted = performance.now();
    if (document.querySelectorAll('.grid > .card').length < expected) return;
    observer.disconnect();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => (times.rendered = performance.now());
      channel.port2.postMessage(null);
    });
  });
  observer.observe(document, { childList: true, subtree: true });
}

// Arms the page for one keystroke: from the key press to the first change of the board's DOM, then one frame.
function armKeystroke() {
  const board = document.querySelector('.board');
  const result = { pressed: null, done: null, cards: null };
  window.keystroke = result;
  window.addEventListener('keydown', (event) => (result.pressed ??= event.timeStamp), { capture: true, once: true });
  const observer = new MutationObserver(() => {
    if (result.pressed === null) return;
    observer.disconnect();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        result.done = performance.now();
        result.cards = document.querySelectorAll('.grid > .card').length;
      };
      channel.port2.postMessage(null);
    });
  });
  observer.observe(board, { childList: true, subtree: true, characterData: true });
}

async function keystroke(page, key) {
  await page.evaluate(armKeystroke);
  await page.keyboard.press(key);
  const handle = await page.waitForFunction(() => window.keystroke.done !== null && window.keystroke);
  const { pressed, done, cards } = await handle.jsonValue();
  return { ms: done - pressed, cards };
}

if (!existsSync(`${DIST}/index.html`)) throw new Error(`no web build in ${DIST}: run scripts/build first`);
let server;
let browser;
try {
  server = await startStaticServer(DIST);
  browser = await launchChromium();
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 960, height: 680 });
  await page.goto(`${server.origin}/index.html`, { waitUntil: 'load' });
  const notes = makeNotes(NOTE_COUNT);
  const stored = JSON.stringify(notes);
  await page.evaluate(([key, value]) => localStorage.setItem(key, value), [NOTES_KEY, stored]);
  await page.addInitScript(watchLoad, NOTE_COUNT);

  const fromStart = [];
  const fromMount = [];
  for (let run = 0; run < RUNS + 2; run++) {
    await page.reload({ waitUntil: 'load' });
    const handle = await page.waitForFunction(() => window.boardBench.rendered !== null && window.boardBench);
    const { mounted, rendered } = await handle.jsonValue();
    if (run < 2) continue; // warm-up: caches and compiled code
    fromStart.push(rendered);
    fromMount.push(rendered - mounted);
  }

  await page.focus('#search');
  const narrow = [];
  const widen = [];
  let shown = 0;
  for (let run = 0; run < RUNS + 2; run++) {
    const typed = await keystroke(page, SEARCH_KEY);
    const cleared = await keystroke(page, 'Backspace');
    if (cleared.cards !== NOTE_COUNT) throw new Error(`clearing the search shows ${cleared.cards} cards`);
    if (run < 2) continue;
    shown = typed.cards;
    narrow.push(typed.ms);
    widen.push(cleared.ms);
  }

  const inked = notes.filter((note) => note.strokes.length > 0).length;
  console.log(
    `board, ${NOTE_COUNT} notes (${inked} inked, ${(stored.length / 1048576).toFixed(2)} MiB stored), ` +
      `960 x 680, Chromium (software), ${RUNS} runs`,
  );
  console.log(`  render, mount to all cards + a frame: ${stats(fromMount, 1)}`);
  console.log(`  render, navigation start to all cards + a frame: ${stats(fromStart, 1)}`);
  console.log(`  search keystroke "${SEARCH_KEY}" (${NOTE_COUNT} -> ${shown} cards) + a frame: ${stats(narrow, 1)}`);
  console.log(`  search keystroke Backspace (${shown} -> ${NOTE_COUNT} cards) + a frame: ${stats(widen, 1)}`);
  console.log('  targets (reported, not judged): render < 300 ms, keystroke < 50 ms');
} finally {
  await browser?.close();
  await server?.close();
}
