// Draws the application icon (an orange sticky note with a folded corner) and writes every
// icon file of the bundle plus the web UI's page icon. Node built-ins only.
// Run: node icons/make-icons.mjs
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const SUBSAMPLES = 4;

const clamp01 = (v) => Math.min(1, Math.max(0, v));
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16) / 255);

// Signed distance to a rounded rectangle (negative inside).
function roundedRect(x, y, x0, y0, x1, y1, r) {
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const qx = Math.abs(x - cx) - ((x1 - x0) / 2 - r);
  const qy = Math.abs(y - cy) - ((y1 - y0) / 2 - r);
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

const NOTE = { x0: 0.12, y0: 0.1, x1: 0.88, y1: 0.9, r: 0.07 };
const FOLD = 0.24;
const CUT = NOTE.x1 + NOTE.y1 - FOLD;
const TOP = hex('#ffcf5a'), BOTTOM = hex('#ff9f2e'), STRIP = hex('#ffb23f');
const FLAP_LIGHT = hex('#ffd98a'), FLAP_DARK = hex('#f2822a');
const INK = hex('#16397a');
const LINES = [
  { y: 0.44, x0: 0.25, x1: 0.75 },
  { y: 0.56, x0: 0.25, x1: 0.75 },
  { y: 0.68, x0: 0.25, x1: 0.55 },
];

// Layers from bottom to top, each [rgb, alpha] or null where it does not cover the point.
function layers(x, y) {
  const out = [];
  const shadow = roundedRect(x - 0.012, y - 0.03, NOTE.x0, NOTE.y0, NOTE.x1, NOTE.y1, NOTE.r);
  if (shadow < 0.05 && x + y - 0.042 <= CUT + 0.05) out.push([[0, 0, 0], 0.22 * clamp01(1 - (shadow + 0.02) / 0.07)]);
  const inBody = roundedRect(x, y, NOTE.x0, NOTE.y0, NOTE.x1, NOTE.y1, NOTE.r) <= 0 && x + y <= CUT;
  if (inBody) {
    const t = (y - NOTE.y0) / (NOTE.y1 - NOTE.y0);
    out.push([y < 0.22 ? mix(STRIP, TOP, t) : mix(TOP, BOTTOM, t), 1]);
    for (const line of LINES) {
      const dx = Math.max(line.x0 - x, 0, x - line.x1);
      if (Math.hypot(dx, y - line.y) <= 0.024) out.push([INK, 0.55]);
    }
  }
  const fx = NOTE.x1 - FOLD, fy = NOTE.y1 - FOLD;
  if (x >= fx && y >= fy && x + y <= CUT) {
    const t = clamp01((x - fx + y - fy) / FOLD);
    out.push([mix(FLAP_DARK, FLAP_LIGHT, t), 1]);
  }
  return out;
}

function render(size) {
  const rgba = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < SUBSAMPLES; sy++) {
        for (let sx = 0; sx < SUBSAMPLES; sx++) {
          const x = (px + (sx + 0.5) / SUBSAMPLES) / size;
          const y = (py + (sy + 0.5) / SUBSAMPLES) / size;
          // Premultiplied "over" compositing.
          let cr = 0, cg = 0, cb = 0, ca = 0;
          for (const [rgb, alpha] of layers(x, y)) {
            cr = rgb[0] * alpha + cr * (1 - alpha);
            cg = rgb[1] * alpha + cg * (1 - alpha);
            cb = rgb[2] * alpha + cb * (1 - alpha);
            ca = alpha + ca * (1 - alpha);
          }
          r += cr; g += cg; b += cb; a += ca;
        }
      }
      const n = SUBSAMPLES * SUBSAMPLES;
      const i = (py * size + px) * 4;
      const alpha = a / n;
      rgba[i + 3] = Math.round(alpha * 255);
      if (alpha > 0) {
        rgba[i] = Math.round((r / n / alpha) * 255);
        rgba[i + 1] = Math.round((g / n / alpha) * 255);
        rgba[i + 2] = Math.round((b / n / alpha) * 255);
      }
    }
  }
  return rgba;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// 8-bit RGBA, non-interlaced, filter 0 on every row.
function encodePng(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const pngs = new Map();
const png = (size) => {
  if (!pngs.has(size)) pngs.set(size, encodePng(size, render(size)));
  return pngs.get(size);
};

// Apple icon container: typed PNG entries.
function encodeIcns(entries) {
  const parts = entries.map(([type, size]) => {
    const data = png(size);
    const head = Buffer.alloc(8);
    head.write(type, 0, 'ascii');
    head.writeUInt32BE(data.length + 8, 4);
    return Buffer.concat([head, data]);
  });
  const head = Buffer.alloc(8);
  head.write('icns', 0, 'ascii');
  head.writeUInt32BE(8 + parts.reduce((n, p) => n + p.length, 0), 4);
  return Buffer.concat([head, ...parts]);
}

// Windows icon container with PNG images (a width or height of 256 is written as 0).
function encodeIco(sizes) {
  const head = Buffer.alloc(6);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(sizes.length, 4);
  const dir = Buffer.alloc(16 * sizes.length);
  let offset = 6 + dir.length;
  sizes.forEach((size, i) => {
    const data = png(size);
    const e = i * 16;
    dir[e] = size % 256;
    dir[e + 1] = size % 256;
    dir.writeUInt16LE(1, e + 4);
    dir.writeUInt16LE(32, e + 6);
    dir.writeUInt32LE(data.length, e + 8);
    dir.writeUInt32LE(offset, e + 12);
    offset += data.length;
  });
  return Buffer.concat([head, dir, ...sizes.map(png)]);
}

const outputs = {
  '16x16.png': () => png(16),
  '24x24.png': () => png(24),
  '32x32.png': () => png(32),
  '48x48.png': () => png(48),
  '64x64.png': () => png(64),
  '128x128.png': () => png(128),
  '128x128@2x.png': () => png(256),
  'icon.icns': () =>
    encodeIcns([
      ['icp4', 16], ['icp5', 32], ['icp6', 64], ['ic07', 128], ['ic08', 256], ['ic09', 512],
      ['ic11', 32], ['ic12', 64], ['ic13', 256], ['ic14', 512],
    ]),
  'icon.ico': () => encodeIco([16, 24, 32, 48, 64, 256]),
  '../ui/public/quillet-icon.png': () => png(256),
};
for (const [name, make] of Object.entries(outputs)) {
  writeFileSync(join(here, name), make());
  console.log(`wrote ${join('icons', name)}`);
}
