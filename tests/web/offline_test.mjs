// Offline play: after one visit the site is kept, so with the server gone a reload plays. A new
// build found by a later visit installs beside the old one, the page that found it goes on with
// the old, and the next start runs the new build and drops the old cache.
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite } from '../../web/serve.mjs';
import { Checks, launch, options, until } from './browser.mjs';

const { site } = options();
const checks = new Checks('web.offline');
const check = checks.check.bind(checks);
const web = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');

// The site's digest as its worker names it.
const digestOf = (folder) => /SITE_DIGEST = '([0-9a-f]+)'/.exec(readFileSync(join(folder, 'service-worker.js'), 'utf8'))[1];
const plays = (page) => until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000);
const cacheNames = (page) => page.evaluate(() => caches.keys());
const worker = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return { active: registration?.active?.state ?? null, waiting: registration?.waiting?.state ?? null,
           controlled: !!navigator.serviceWorker.controller };
});
// What the page gets for page.css now (through its worker, if it has one).
const styleSeen = (page) => page.evaluate(() => fetch('page.css').then((r) => r.text()));

const folder = mkdtempSync(join(tmpdir(), 'flightsim-offline-'));
cpSync(site, folder, { recursive: true });
const oldCache = 'flightsim-' + digestOf(folder);
let server = await serveSite(folder);
const port = Number(new URL(server.url).port);
const browser = await launch();
try {
  let page = await browser.newPage();
  await page.goto(server.url);
  check(await plays(page), 'the first visit plays');
  const kept = await until(async () => (await cacheNames(page)).includes(oldCache) && (await worker(page)).active === 'activated', 10000);
  check(kept, `after the first visit the site is kept as ${oldCache}: ${await cacheNames(page)}`);

  // The server gone and the network off: a reload still plays.
  server.close();
  await page.setOfflineMode(true);
  await page.reload();
  check(await plays(page), 'offline, a reload plays');
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  // The status line names the title, the first screen, and no failure.
  check(/^Press a key or (click|tap) the picture\.$/.test(status), `offline, the page plays with no failure told: "${status}"`);

  // A new build on the server: a changed style, and the site finished again as the build does.
  appendFileSync(join(folder, 'page.css'), '\n/* the next build */\n');
  execFileSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${join(web, 'service-worker.js')}`, '-DGZIP=gzip', '-DBROTLI=brotli',
                         '-P', join(web, 'finish_site.cmake')], { stdio: 'ignore' });
  const newCache = 'flightsim-' + digestOf(folder);
  check(newCache !== oldCache, `a changed file changes the site's digest (${oldCache}, ${newCache})`);
  server = await serveSite(folder, { port });
  await page.setOfflineMode(false);
  await page.reload();
  check(await plays(page), 'the visit that finds the new build plays');
  const installed = await until(async () => (await worker(page)).waiting === 'installed', 10000);
  check(installed, `the visit that finds the new build installs it: ${JSON.stringify(await worker(page))}`);
  const both = await cacheNames(page);
  check(both.includes(oldCache) && both.includes(newCache), `both builds are kept meanwhile: ${both}`);
  check(!/the next build/.test(await styleSeen(page)), 'the page that found the new build goes on with the old');

  // The next start runs the new build and drops the old.
  await page.close();
  page = await browser.newPage();
  await page.goto(server.url);
  check(await plays(page), 'the next start plays');
  const replaced = await until(async () => {
    const names = await cacheNames(page);
    return names.length === 1 && names[0] === newCache;
  }, 10000);
  check(replaced, `the next start keeps only the new build: ${await cacheNames(page)}`);
  check(/the next build/.test(await styleSeen(page)), 'the next start runs the new build');

  // And the new build plays offline too.
  server.close();
  await page.setOfflineMode(true);
  await page.reload();
  check(await plays(page), 'offline, the new build plays');
} finally {
  await browser.close();
  server.close();
  rmSync(folder, { recursive: true, force: true });
}
checks.finish();
