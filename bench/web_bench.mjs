// The browser edition's pace and cost in headless Chromium, beside the headless harness's
// modelled figures for the same scenes (the window shows the same moments on the same clock):
//   node bench/web_bench.mjs --site build/web/site --flightsim build/default/app/flightsim
// Prints, for each way of drawing (WebGL's palette lookup, and the 2D canvas it falls back to), the
// title glide's duration and pace (one picture a frame), the pictures a second of a mission with no
// keys, and the main thread's load on the title, in the menu and while flying (the page's task
// time over the wall time) with the processor time of the page's whole process and of the GPU
// process beside it (WebGL here runs on a software rasteriser in the GPU process). Then the time
// to the first picture of a first visit (nothing cached) unthrottled and on the slow networks
// below, and the sizes of what the page loads. bench/window_pace.py gives the window's pace beside it.
//   RENDERERS=webgl,2d,2d-page   the ways of drawing measured (all by default; none if empty): WebGL and the 2D
//                                canvas in the drawing worker, and the 2D canvas on the page's main
//                                thread, as where the browser cannot hand a canvas to a worker
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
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
const TITLE_SECONDS = 3;
const RENDERERS = (process.env.RENDERERS ?? 'webgl,2d,2d-page').split(',').filter(Boolean);
// The networks of a first visit (DevTools' and Lighthouse's presets): latency in ms, bytes a second.
const NETWORKS = [
  { name: 'unthrottled', conditions: null },
  { name: 'Slow 4G (562.5 ms, 1.44 Mbit/s down, 0.675 up)', conditions: { latency: 562.5, download: 1.44e6 / 8, upload: 0.675e6 / 8 } },
  { name: 'Slow 3G (2 s, 0.4 Mbit/s down, 0.4 up)', conditions: { latency: 2000, download: 0.4e6 / 8, upload: 0.4e6 / 8 } },
];
const FIRST_VISITS = Number(process.env.FIRST_VISITS || 3);
const TICKS_A_SECOND = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;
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


// Processor seconds so far of the browser's page processes and of its GPU process (Linux /proc).
function processTimes(browser) {
  const parents = new Map(), kinds = new Map(), seconds = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(entry, fields[1]);
      seconds.set(entry, (Number(fields[11]) + Number(fields[12])) / TICKS_A_SECOND);
      kinds.set(entry, /--type=([a-z-]+)/.exec(readFileSync(`/proc/${entry}/cmdline`, 'utf8'))?.[1] ?? '');
    } catch {
      // gone meanwhile
    }
  }
  const root = String(browser.process().pid);
  const descends = (pid) => { for (let p = pid; p && p !== '0'; p = parents.get(p)) if (p === root) return true; return false; };
  const times = { renderer: 0, gpu: 0 };
  for (const [pid, kind] of kinds) {
    if (!descends(pid)) continue;
    if (kind === 'renderer') times.renderer += seconds.get(pid);
    if (kind === 'gpu-process') times.gpu += seconds.get(pid);
  }
  return times;
}

// The main thread's share over `seconds` from now, and the page's and GPU processes' shares beside it.
async function loadOver(page, browser, seconds) {
  const before = await page.metrics(), processesBefore = processTimes(browser), started = Date.now();
  await sleep(seconds * 1000);
  const after = await page.metrics(), processesAfter = processTimes(browser);
  const wall = (Date.now() - started) / 1000;
  return {
    wall,
    task: after.TaskDuration - before.TaskDuration,
    main: (after.TaskDuration - before.TaskDuration) / wall,
    renderer: (processesAfter.renderer - processesBefore.renderer) / wall,
    gpu: (processesAfter.gpu - processesBefore.gpu) / wall,
  };
}

// The ways of drawing: the page's address choosing it, and whether the browser lets a worker draw.
const DRAWINGS = {
  webgl: { address: '?drawing=webgl', kind: 'webgl', where: 'worker' },
  '2d': { address: '?drawing=2d', kind: '2d', where: 'worker' },
  '2d-page': { address: '?drawing=2d', kind: '2d', where: 'page', withoutWorker: true },
};

// Records each shown picture's time, and the first that shows the complete banner.
const watchPictures = (bannerText) => {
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
};

// The title, the menu and a mission drawn one way.
async function paceAndLoad(server, renderer) {
  // Chromium gives software WebGL only when asked.
  const browser = await launch(['--enable-unsafe-swiftshader']);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const drawing = DRAWINGS[renderer];
    if (!drawing) throw new Error(`no way of drawing called ${renderer}: ${Object.keys(DRAWINGS)}`);
    if (drawing.withoutWorker) {
      await page.evaluateOnNewDocument(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
    }
    await page.evaluateOnNewDocument(watchPictures, banner);
    await page.goto(server.url + drawing.address);
    await until(() => page.evaluate(() => window.bench.bannerAt !== null), 10000);
    // A site from before these ways of drawing had only the 2D canvas on the page.
    const drawnBy = await page.evaluate(() => [window.flightsim.renderer?.() ?? '2d', window.flightsim.drawnIn?.() ?? 'page']);
    if (drawnBy[0] !== drawing.kind || drawnBy[1] !== drawing.where) console.log(`[${renderer}] drawn by ${drawnBy[0]} in the ${drawnBy[1]}`);
    const title = await page.evaluate(() => {
      const first = window.bench.times[0];
      const glide = window.bench.times.filter((t) => t <= window.bench.bannerAt);
      return { glideSeconds: (window.bench.bannerAt - first) / 1000, glidePictures: glide.length };
    });
    // The title after its glide: the banner, its shake and flash, until a key.
    const titlePicturesBefore = await page.evaluate(() => window.flightsim.picturesShown());
    const titleLoad = await loadOver(page, browser, TITLE_SECONDS);
    titleLoad.pictures = (await page.evaluate(() => window.flightsim.picturesShown()) - titlePicturesBefore) / titleLoad.wall;
    await page.evaluate(() => { window.flightsim.onPicture = null; });
    await sleep(1000);  // past the flash
    await page.keyboard.press('a');
    // The menu waits for a key: the main thread should be all but idle.
    await sleep(1000);
    const menuLoad = await loadOver(page, browser, MENU_SECONDS);
    await page.keyboard.press('1');
    await until(async () => count(await shown(page), [GROUND]) > WIDTH * HEIGHT / 4, 5000);
    await sleep(1000);
    const picturesBefore = await page.evaluate(() => window.flightsim.picturesShown());
    const missionLoad = await loadOver(page, browser, MISSION_SECONDS);
    missionLoad.pictures = (await page.evaluate(() => window.flightsim.picturesShown()) - picturesBefore) / missionLoad.wall;
    return { title, titleLoad, menuLoad, missionLoad };
  } finally {
    await browser.close();
  }
}

// Milliseconds from the start of a first visit (nothing cached) to its first picture.
async function firstPicture(server, network) {
  const browser = await launch(['--enable-unsafe-swiftshader']);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.setCacheEnabled(false);
    if (network.conditions) await page.emulateNetworkConditions(network.conditions);
    await page.evaluateOnNewDocument(watchPictures, banner);
    // The first picture may come before the page's load event: watched from the start.
    const loaded = page.goto(server.url, { timeout: 120000 });
    if (!await until(() => page.evaluate(() => window.bench?.times.length > 0).catch(() => false), 60000, 10)) {
      throw new Error(`no picture within 60 s on ${network.name}`);
    }
    const time = await page.evaluate(() => window.bench.times[0]);
    await loaded;
    return time;
  } finally {
    await browser.close();
  }
}

const server = await serve(site);
try {
  const rate = (n, s) => (n / s).toFixed(1);
  const percent = (share) => `${(100 * share).toFixed(1)} %`;
  const loads = (load) => `main thread ${percent(load.main)} (task time ${load.task.toFixed(3)} s in ${load.wall.toFixed(1)} s); ` +
    `page process ${percent(load.renderer)}, GPU process ${percent(load.gpu)}`;
  // The words start from places drawn by chance from the clock, so glides differ in length; the
  // pace of one glide frame (one picture each) is what compares.
  const perFrame = (s, n) => `${(1000 * s / (n - 1)).toFixed(1)} ms a frame, ${((n - 1) / s).toFixed(1)} pictures/s`;
  const harness = harnessFigures();
  for (const renderer of RENDERERS) {
    const { title, titleLoad, menuLoad, missionLoad } = await paceAndLoad(server, renderer);
    console.log(`[${renderer}] title glide: page ${title.glideSeconds.toFixed(3)} s over ${title.glidePictures} pictures, ` +
      `${perFrame(title.glideSeconds, title.glidePictures)}; harness ${harness.glideSeconds.toFixed(3)} s over ` +
      `${harness.glidePictures} pictures, ${perFrame(harness.glideSeconds, harness.glidePictures)}`);
    console.log(`[${renderer}] mission, no keys, ${MISSION_SECONDS} s: page ${missionLoad.pictures.toFixed(1)} pictures/s; ` +
      `harness ${rate(harness.missionPictures, MISSION_SECONDS)} pictures/s`);
    console.log(`[${renderer}] title after the glide, ${TITLE_SECONDS} s at ${titleLoad.pictures.toFixed(1)} pictures/s: ${loads(titleLoad)}`);
    console.log(`[${renderer}] menu, ${MENU_SECONDS} s: ${loads(menuLoad)}`);
    console.log(`[${renderer}] while flying, ${MISSION_SECONDS} s: ${loads(missionLoad)}`);
  }
  for (const network of NETWORKS) {
    const times = [];
    for (let i = 0; i < FIRST_VISITS; ++i) times.push(await firstPicture(server, network));
    console.log(`first picture of a first visit, ${network.name}: ${times.map((t) => (t / 1000).toFixed(2) + ' s').join(', ')}`);
  }

  const sizes = {};
  for (const name of readdirSync(site)) {
    if (/\.(gz|br)$/.test(name)) continue;
    const data = readFileSync(join(site, name));
    const brotli = existsSync(join(site, name + '.br')) ? statSync(join(site, name + '.br')).size : null;
    sizes[name] = { bytes: statSync(join(site, name)).size, gzipped: gzipSync(data, { level: 9 }).length, brotli };
  }
  const program = sizes['flightsim.wasm'].gzipped + sizes['flightsim.js'].gzipped;
  for (const [name, size] of Object.entries(sizes)) {
    console.log(`${name}: ${size.bytes} bytes, ${size.gzipped} gzipped${size.brotli === null ? '' : `, ${size.brotli} as served (.br)`}`);
  }
  console.log(`flightsim.wasm + flightsim.js gzipped: ${program} bytes (target below 100 KB)`);
} finally {
  server.close();
}
