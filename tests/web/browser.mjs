// Serving the built site on 127.0.0.1 and starting Debian's Chromium headless for the page tests.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from '../../web/serve.mjs';

// Serves `root` on a free port of 127.0.0.1 as `make web-serve` does; resolves to
// { url, close, requests }.
export const serve = (root) => serveSite(root);

// The browser named by CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no chromium found on PATH (install Debian\'s chromium package, or set CHROMIUM)');
}

export function launch(extraArgs = []) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
    // Timers and rendering run on, as in a visible tab: the page is never in the background here.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium will not start as root without it
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args: [...args, ...extraArgs] });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Lets the page's downloads land in `folder` under the names the page gives them; returns the
// list of downloads begun, each { guid, name } and `done` once it has completed.
export async function captureDownloads(browser, folder) {
  const cdp = await browser.target().createCDPSession();
  const downloads = [];
  cdp.on('Browser.downloadWillBegin', (event) => downloads.push({ guid: event.guid, name: event.suggestedFilename }));
  cdp.on('Browser.downloadProgress', (event) => {
    const download = downloads.find((d) => d.guid === event.guid);
    if (download && event.state === 'completed') download.done = true;
  });
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  return downloads;
}

// Counts checks and failures; prints the closing line CTest's log shows.
export class Checks {
  constructor(name) { this.name = name; this.passed = 0; this.failed = 0; }
  check(condition, message) {
    if (condition) ++this.passed;
    else { ++this.failed; console.error('FAILED:', message); }
    return condition;
  }
  finish() {
    console.log(`${this.name}: ${this.passed} passed, ${this.failed} failed`);
    process.exitCode = this.failed === 0 ? 0 : 1;
  }
}

// Waits (in real time) until `condition()` resolves truthy; returns its last value.
export async function until(condition, limitMs, stepMs = 25) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const value = await condition();
    if (value || Date.now() > deadline) return value;
    await sleep(stepMs);
  }
}

// The attributes the display shows now, one hex digit each ('' before the first picture).
export const shown = (page) => page.evaluate(() => window.flightsim.shownAttributes());

// Waits until the page shows `expected` exactly; returns the difference still there.
export async function untilShows(page, expected, limitMs, difference) {
  let last = { count: Infinity, first: 'no picture' };
  await until(async () => {
    last = difference(await shown(page), expected);
    return last.count === 0;
  }, limitMs, 50);
  return last;
}

// The site's folder and the native program, from --site DIR --flightsim PATH.
export function options() {
  const args = process.argv.slice(2), found = {};
  for (let i = 0; i + 1 < args.length; i += 2) found[args[i].replace(/^--/, '')] = args[i + 1];
  if (!found.site || !found.flightsim) {
    console.error('usage: node TEST.mjs --site BUILD/web/site --flightsim BUILD/app/flightsim');
    process.exit(2);
  }
  if (!existsSync(join(found.site, 'flightsim.wasm'))) {
    console.error(`${found.site} holds no built site: run make web first`);
    process.exit(2);
  }
  return found;
}
