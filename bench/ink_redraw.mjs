// Redrawing a note's ink in Chromium (no host): 200 strokes of 200 points on the real ink layer.
// Measures the redraw itself (paintInk, as the layer calls it), the same with the canvas flushed to
// pixels, and a whole pointer move through InkLayer while a stroke is being drawn over that ink.
// Prints figures only; nothing is judged. Usage: node bench/ink_redraw.mjs [--runs N]
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

import { withReadyPage } from './ready_page.mjs';
import { stats } from './stats.mjs';

const UI = fileURLToPath(new URL('../ui', import.meta.url));
const runsAt = process.argv.indexOf('--runs');
const RUNS = runsAt > 0 ? Number(process.argv[runsAt + 1]) : 31;
const WIDTH = 320;
const HEIGHT = 900;

// A page that mounts the ink layer over a note-sized box and hands the drawing module to the bench.
function pageFiles(pageDir) {
  const from = (path) => relative(pageDir, join(UI, path)).split('\\').join('/');
  return {
    'index.html':
      '<!doctype html><html lang="en"><head><meta charset="UTF-8" /><title>Ink redraw bench</title>' +
      '<script type="module" src="./main.js"></script></head>' +
      '<body style="margin:0">' +
      `<div id="box" style="position:relative;width:${WIDTH}px;height:${HEIGHT}px"></div></body></html>`,
    'main.js': `
import { createElement, useState } from '${from('node_modules/react/index.js')}';
import { createRoot } from '${from('node_modules/react-dom/client.js')}';
import { flushSync } from '${from('node_modules/react-dom/index.js')}';
import { InkLayer } from '${from('note-window/InkLayer.tsx')}';
import { paintInk } from '${from('note-window/inkDraw.ts')}';

let setStrokes;
function Host() {
  const [strokes, set] = useState([]);
  setStrokes = set;
  return createElement(InkLayer, { strokes, mode: 'pen', color: '#1d2433', size: 4, onChange: set });
}
flushSync(() => createRoot(document.getElementById('box')).render(createElement(Host)));
window.ink = { paintInk, show: (strokes) => flushSync(() => setStrokes(strokes)) };
document.body.dataset.ready = 'true';
`,
  };
}

// Runs in the page: handwriting-like strokes, points 1.4 px apart; a pen's pressure changes from
// point to point (every segment has its own width), a mouse's is always 0.5.
function measure({ runs, width, height, pen }) {
  const strokes = Array.from({ length: 200 }, (_, s) => {
    const top = 20 + (s % 40) * ((height - 40) / 40);
    const left = 10 + (s % 5) * 8;
    return {
      color: ['#1d2433', '#d93a2b', '#1f6fd1', '#1b8a4b'][s % 4],
      size: [2, 4, 8][s % 3],
      points: Array.from({ length: 200 }, (_, p) => [
        Math.round((left + p * 1.4) * 10) / 10,
        Math.round((top + Math.sin(p / 6 + s) * 9) * 10) / 10,
        pen ? Math.round((0.35 + 0.3 * Math.sin(p / 11 + s)) * 100) / 100 : 0.5,
      ]),
    };
  });
  const canvas = document.querySelector('canvas.ink-layer');
  const context = canvas.getContext('2d');
  window.ink.show(strokes);

  const time = (step) => {
    const start = performance.now();
    step();
    return performance.now() - start;
  };
  const redraw = () => window.ink.paintInk(context, 1, canvas.width, canvas.height, strokes, null);
  const flush = () => context.getImageData(0, 0, 1, 1);
  const record = [];
  const raster = [];
  for (let run = 0; run < runs + 3; run++) {
    const recorded = time(redraw);
    const drawn = recorded + time(flush);
    if (run < 3) continue; // warm-up
    record.push(recorded);
    raster.push(drawn);
  }

  // Whole pointer moves through the component: a stroke drawn over the 200 strokes, 4 samples per move.
  const box = canvas.getBoundingClientRect();
  const event = (type, x, y, samples = []) =>
    new PointerEvent(type, {
      bubbles: true,
      cancelable: true,
      pointerId: 1,
      pointerType: 'pen',
      buttons: 1,
      pressure: 0.6,
      clientX: box.left + x,
      clientY: box.top + y,
      coalescedEvents: samples,
    });
  const move = [];
  canvas.dispatchEvent(event('pointerdown', 20, 30));
  for (let run = 0; run < runs + 3; run++) {
    const x = 20 + run * 4;
    const samples = [1, 2, 3, 4].map((step) => event('pointermove', x + step, 30 + step));
    const spent = time(() => {
      canvas.dispatchEvent(event('pointermove', x + 4, 34, samples));
      flush();
    });
    if (run >= 3) move.push(spent);
  }
  canvas.dispatchEvent(event('pointerup', 20 + runs * 4, 34));
  return { record, raster, move, segments: strokes.reduce((sum, stroke) => sum + stroke.points.length - 1, 0) };
}

const folder = await mkdtemp(join(tmpdir(), 'quillet-ink-bench-'));
try {
  const source = join(folder, 'source');
  await mkdir(source);
  for (const [name, text] of Object.entries(pageFiles(source))) await writeFile(join(source, name), text);
  await withReadyPage(source, join(folder, 'page'), async (page) => {
    console.log(`ink redraw, 200 strokes of 200 points, ${WIDTH} x ${HEIGHT} CSS px, Chromium (software), ${RUNS} runs`);
    for (const pen of [true, false]) {
      const result = await page.evaluate(measure, { runs: RUNS, width: WIDTH, height: HEIGHT, pen });
      console.log(`  ${pen ? 'pen ink, pressure changing' : 'mouse ink, pressure 0.5'} (${result.segments} segments)`);
      console.log(`    redraw (drawing calls): ${stats(result.record)}`);
      console.log(`    redraw flushed to pixels: ${stats(result.raster)}`);
      console.log(`    pen move of 4 samples through InkLayer, flushed: ${stats(result.move)}`);
    }
  });
} finally {
  await rm(folder, { recursive: true, force: true });
}
