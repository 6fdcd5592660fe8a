// The headless harness's pictures of the same screens, for comparing with what the page shows.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

export const WIDTH = 640, HEIGHT = 350;

// The attributes of an 8-bit palette PNG as the harness writes it, one hex digit each.
export function readPalettePng(path) {
  const data = readFileSync(path);
  if (data.subarray(0, 8).toString('latin1') !== '\x89PNG\r\n\x1a\n') throw new Error(`${path} is not a PNG`);
  let position = 8, width = 0, height = 0;
  const compressed = [];
  while (position < data.length) {
    const length = data.readUInt32BE(position);
    const kind = data.subarray(position + 4, position + 8).toString('latin1');
    const body = data.subarray(position + 8, position + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error(`${path}: not an 8-bit palette picture`);
    } else if (kind === 'IDAT') {
      compressed.push(body);
    }
    position += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(compressed));
  const pixels = new Uint8Array(width * height);
  let previous = new Uint8Array(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = Uint8Array.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; ++x) {
      const left = x ? row[x - 1] : 0, up = previous[x], corner = x ? previous[x - 1] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const estimate = left + up - corner;
        const pa = Math.abs(estimate - left), pb = Math.abs(estimate - up), pc = Math.abs(estimate - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      row[x] = (row[x] + predicted) & 255;
    }
    pixels.set(row, y * width);
    previous = row;
  }
  return Array.from(pixels, (a) => (a & 15).toString(16)).join('');
}

// Runs the harness on `commands`, in which NAME.png in `screenshot NAME.png` is written to a
// scratch folder; returns each screenshot's attributes by NAME.
export function harnessPictures(flightsim, commands) {
  const folder = mkdtempSync(join(tmpdir(), 'flightsim-web-'));
  try {
    const lines = commands.map((line) => line.replace(/^screenshot (\S+)$/, (_, name) => `screenshot ${join(folder, name)}`));
    const file = join(folder, 'commands');
    writeFileSync(file, lines.join('\n') + '\n');
    const run = spawnSync(flightsim, ['--headless', '--commands', file], { encoding: 'utf8', timeout: 120000 });
    if (run.status !== 0) throw new Error(`the harness ended with ${run.status}: ${run.stderr}`);
    const pictures = {};
    for (const line of commands) {
      const match = /^screenshot (\S+)\.png$/.exec(line);
      if (match) pictures[match[1]] = readPalettePng(join(folder, match[1] + '.png'));
    }
    return pictures;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// How two pictures' attributes differ: the count of differing pixels and the first of them.
export function difference(shown, expected) {
  if (shown.length !== expected.length) return { count: Infinity, first: `${shown.length} pixels, not ${expected.length}` };
  let count = 0, first = null;
  for (let i = 0; i < shown.length; ++i) {
    if (shown[i] !== expected[i]) {
      if (!first) first = `(${i % WIDTH}, ${Math.floor(i / WIDTH)}): ${shown[i]} instead of ${expected[i]}`;
      ++count;
    }
  }
  return { count, first };
}

export const GROUND = '2';

// The first row of ground in column x, or -1.
export function groundTop(picture, x) {
  for (let y = 0; y < HEIGHT; ++y) if (picture[y * WIDTH + x] === GROUND) return y;
  return -1;
}

// The pixels of a box (x0, y0 to x1, y1, ends excluded), row after row.
export function crop(picture, [x0, y0, x1, y1]) {
  let text = '';
  for (let y = y0; y < y1; ++y) text += picture.slice(y * WIDTH + x0, y * WIDTH + x1);
  return text;
}

export function count(picture, attributes) {
  let n = 0;
  for (const a of picture) if (attributes.includes(a)) ++n;
  return n;
}

// The horizon's tilt: how much higher the ground starts at the right edge than at the left.
// Null for a picture without ground at both edges (one shown in the middle of a frame's drawing).
export function tilt(picture) {
  const left = groundTop(picture, 20), right = groundTop(picture, 620);
  return left < 0 || right < 0 ? null : left - right;
}
