// The browser edition's pace and cost in headless Chromium, beside the headless harness's
// modelled figures for the same scenes (the window shows the same moments on the same clock):
//   node bench/web_bench.mjs --site build/web/site --flightsim build/default/app/flightsim
// Prints the title glide's duration and pace (one picture a frame), the pictures a second of a
// mission with no keys, the main thread's load in the menu and while flying (the page's task time
// over the wall time) and the sizes of what the page loads. bench/window_pace.py gives the
// window's pace beside it.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { launch, options, serve, shown, sleep, until } from '../tests/web/browser.mjs';
import { GROUND, HEIGHT, WIDTH, count, harnessPictures, readPalettePng } from '../tests/web/reference.mjs';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';

const { site, flightsim } = options();
const MISSION_SECONDS = Number(process.env.MISSION_SECONDS || 10);
const MENU_SECONDS = 5;
const banner = readPalettePng(new URL('../docs/pictures/title-banner.png', import.meta.url).pathname);

// The harness: every picture of the title's first 3 s and of a mission's first MISSION_SECONDS.
function harnessFigures() {
  const folder = mkdtempSync(join(tmpdir(), 'flightsim-bench-'));
  try {
    const commands = [`frames ${folder}/title`, 'wait 3', 'frames off', 'key a', 'wait +0.5', 'key 1', 'wait +1',
      `frames ${folder}/mission`, `wait +${MISSION_SECONDS}`, 'frames off', 'end'];
    writeFileSync(join(folder, 'commands'), commands.join('\n') + '\n');
    const run = spawnSync(flightsim, ['--headless', '--commands', join(folder, 'commands')], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(run.stderr);
    const entries = (name) => readFileSync(join(folder, name, 'index.txt'), 'utf8').trim().split('\n')
      .map((line) => { const [n, t] = line.split(' '); return { file: join(folder, name, n.padStart(6, '0') + '.png'), time: Number(t) }; });
    const title = entries('title');
    const end = title.find((e) => readPalettePng(e.file) === banner);
    const glide = title.filter((e) => e.time <= end.time);
    const mission = entries('mission');
    return { glideSeconds: end.time - glide[0].time, glidePictures: glide.length, missionPictures: mission.length };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const server = await serve(site);
const browser = await launch();
let page;
try {
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.evaluateOnNewDocument((bannerText) => {
    // Each shown picture's time, and the first that shows the complete banner.
    window.bench = { times: [], bannerAt: null };
    const target = Uint8Array.from(bannerText, (c) => parseInt(c, 16));
    const watch = () => {
      if (!window.flightsim) return setTimeout(watch, 1);
      window.flightsim.onPicture = (view) => {
        const now = performance.now();
        window.bench.times.push(now);
        if (window.bench.bannerAt === null && view.every((a, i) => (a & 15) === target[i])) window.bench.bannerAt = now;
      };
    };
    watch();
  }, banner);
  await page.goto(server.url);
  await until(() => page.evaluate(() => window.bench.bannerAt !== null), 10000);
  const title = await page.evaluate(() => {
    const first = window.bench.times[0];
    const glide = window.bench.times.filter((t) => t <= window.bench.bannerAt);
    return { glideSeconds: (window.bench.bannerAt - first) / 1000, glidePictures: glide.length };
  });
  await page.evaluate(() => { window.flightsim.onPicture = null; });
  await sleep(4000);  // past the flash
  await page.keyboard.press('a');
  // The menu waits for a key: the main thread should be all but idle.
  await sleep(1000);
  const menuBefore = await page.metrics();
  const menuStarted = Date.now();
  await sleep(MENU_SECONDS * 1000);
  const menuAfter = await page.metrics();
  const menuLoad = (menuAfter.TaskDuration - menuBefore.TaskDuration) / ((Date.now() - menuStarted) / 1000);
  await page.keyboard.press('1');
  await until(async () => count(await shown(page), [GROUND]) > WIDTH * HEIGHT / 4, 5000);
  await sleep(1000);
  const before = await page.metrics();
  const picturesBefore = await page.evaluate(() => window.flightsim.picturesShown());
  const started = Date.now();
  await sleep(MISSION_SECONDS * 1000);
  const after = await page.metrics();
  const wall = (Date.now() - started) / 1000;
  const missionPictures = await page.evaluate(() => window.flightsim.picturesShown()) - picturesBefore;
  const load = (after.TaskDuration - before.TaskDuration) / wall;

  const harness = harnessFigures();
  const sizes = {};
  for (const name of readdirSync(site)) {
    const data = readFileSync(join(site, name));
    sizes[name] = { bytes: statSync(join(site, name)).size, gzipped: gzipSync(data, { level: 9 }).length };
  }
  const program = sizes['flightsim.wasm'].gzipped + sizes['flightsim.js'].gzipped;
  const rate = (n, s) => (n / s).toFixed(1);
  // The words start from places drawn by chance from the clock, so glides differ in length; the
  // pace of one glide frame (one picture each) is what compares.
  const perFrame = (s, n) => `${(1000 * s / (n - 1)).toFixed(1)} ms a frame, ${((n - 1) / s).toFixed(1)} pictures/s`;
  console.log(`title glide: page ${title.glideSeconds.toFixed(3)} s over ${title.glidePictures} pictures, ` +
    `${perFrame(title.glideSeconds, title.glidePictures)}; harness ${harness.glideSeconds.toFixed(3)} s over ` +
    `${harness.glidePictures} pictures, ${perFrame(harness.glideSeconds, harness.glidePictures)}`);
  console.log(`mission, no keys, ${MISSION_SECONDS} s: page ${rate(missionPictures, wall)} pictures/s; ` +
    `harness ${rate(harness.missionPictures, MISSION_SECONDS)} pictures/s`);
  console.log(`main thread in the menu: ${(100 * menuLoad).toFixed(1)} % over ${MENU_SECONDS} s`);
  console.log(`main thread while flying: ${(100 * load).toFixed(1)} % (task time ${(after.TaskDuration - before.TaskDuration).toFixed(3)} s in ${wall.toFixed(1)} s)`);
  for (const [name, size] of Object.entries(sizes)) console.log(`${name}: ${size.bytes} bytes, ${size.gzipped} gzipped`);
  console.log(`flightsim.wasm + flightsim.js gzipped: ${program} bytes (target below 100 KB)`);
} finally {
  await browser.close();
  server.close();
}
