// The site as served: each file the page loads comes compressed with its Content-Encoding, the
// game's script and program are fetched once, early, through the page's preload hints, the
// manifest makes the game installable with icons of the sizes it names, and the server answers
// what it has no file for, or must not give, with a 404 without hanging.
import { request } from 'node:http';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Checks, launch, options, serve, until } from './browser.mjs';

const { site } = options();
const checks = new Checks('web.serving');
const check = checks.check.bind(checks);

// One raw answer (undecoded): { status, headers, body }.
const get = (url, headers = {}) => new Promise((resolve, reject) => {
  const asked = request(url, { headers }, (response) => {
    const parts = [];
    response.on('data', (part) => parts.push(part));
    response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
  });
  asked.on('error', reject);
  asked.setTimeout(5000, () => asked.destroy(new Error(`no answer to ${url} in 5 s`)));
  asked.end();
});

// A PNG's width and height from its header.
const pngSize = (data) => ({ width: data.readUInt32BE(16), height: data.readUInt32BE(20) });

// The server on a copy of the site with a folder and a FIFO beside its files.
const folder = mkdtempSync(join(tmpdir(), 'flightsim-serving-'));
cpSync(site, folder, { recursive: true });
mkdirSync(join(folder, 'a-folder'));
execFileSync('mkfifo', [join(folder, 'a-fifo.js')]);

const server = await serve(folder);
const browser = await launch();
try {
  const page = await browser.newPage();
  const encodings = {};
  page.on('response', (response) => {
    encodings[new URL(response.url()).pathname] = response.headers()['content-encoding'] ?? 'none';
  });
  await page.goto(server.url);
  check(await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000), 'the game plays as served');

  for (const path of ['/', '/page.js', '/page.css', '/loader.js', '/renderer.js', '/flightsim.js', '/flightsim.wasm']) {
    check(encodings[path] === 'br', `the page gets ${path} with Content-Encoding br (${encodings[path]})`);
  }
  const preloads = await page.evaluate(() => Array.from(document.querySelectorAll('link[rel=preload]'), (l) => l.getAttribute('href')));
  check(preloads.includes('flightsim.js') && preloads.includes('flightsim.wasm'), `the page hints flightsim.js and flightsim.wasm: ${preloads}`);
  // A browser opens six connections to one server: a seventh file the page asks for at once waits
  // a whole round trip more (on Slow 4G the first picture went from 1.56 s to 1.9 s).
  const atOnce = await page.evaluate(() => [...new Set(Array.from(
    document.querySelectorAll('script[src], link[rel=stylesheet], link[rel=preload]'), (e) => e.getAttribute('src') ?? e.getAttribute('href')))]);
  check(atOnce.length <= 6, `the page asks for at most six files at once: ${atOnce}`);
  // A hint the fetch does not match costs a second download; a matched one is the only request.
  for (const file of ['/flightsim.js', '/flightsim.wasm']) {
    const downloads = server.requests.filter((r) => r.path === file && r.status === 200).length;
    const initiators = await page.evaluate((name) => performance.getEntriesByType('resource')
      .filter((e) => new URL(e.name).pathname === name).map((e) => e.initiatorType), file);
    check(downloads === 1, `${file} is downloaded once before the game starts (${downloads} times)`);
    check(initiators[0] === 'link', `${file} is first fetched by its preload hint (${initiators})`);
  }

  // The manifest: installable, any orientation, icons drawn at their sizes.
  const manifest = JSON.parse((await get(server.url + 'flightsim.webmanifest')).body);
  check(manifest.display === 'fullscreen' && !('orientation' in manifest) && manifest.name && manifest.short_name,
        `the manifest names the game, fullscreen, any orientation: ${JSON.stringify(manifest)}`);
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
    const answer = icon && await get(server.url + icon.src);
    check(answer?.status === 200 && answer.headers['content-type'] === 'image/png', `the ${size} px icon is served as a PNG`);
    const drawn = answer?.status === 200 ? pngSize(answer.body) : null;
    check(drawn?.width === size && drawn?.height === size, `the ${size} px icon is ${size} x ${size}: ${JSON.stringify(drawn)}`);
  }
  const linked = await page.evaluate(() => document.querySelector('link[rel=manifest]')?.getAttribute('href'));
  check(linked === 'flightsim.webmanifest', `the page links its manifest (${linked})`);

  // The server on its own: what each Accept-Encoding gets, and what it must refuse.
  const ANSWERS = [
    { path: 'flightsim.wasm', accepts: 'gzip, deflate, br', status: 200, encoding: 'br', file: 'flightsim.wasm.br' },
    { path: 'flightsim.wasm', accepts: 'gzip', status: 200, encoding: 'gzip', file: 'flightsim.wasm.gz' },
    { path: 'flightsim.wasm', accepts: 'br;q=0, gzip', status: 200, encoding: 'gzip', file: 'flightsim.wasm.gz' },
    { path: 'flightsim.wasm', accepts: '', status: 200, encoding: undefined, file: 'flightsim.wasm' },
    { path: '', accepts: 'br', status: 200, encoding: 'br', file: 'index.html.br' },
    { path: 'flightsim-512.png', accepts: 'br', status: 200, encoding: undefined, file: 'flightsim-512.png' },
    { path: 'no-such-file.js', accepts: 'br', status: 404 },
    { path: 'a-folder', accepts: '', status: 404 },
    { path: 'a-fifo.js', accepts: '', status: 404 },
    { path: '%2e%2e/%2e%2e/etc/passwd', accepts: '', status: 404 },
    { path: 'flightsim.wasm%00.png', accepts: '', status: 404 },
  ];
  for (const want of ANSWERS) {
    const headers = want.accepts ? { 'Accept-Encoding': want.accepts } : {};
    const got = await get(server.url + want.path, headers).catch((error) => ({ status: error.message, headers: {} }));
    const label = `/${want.path} with Accept-Encoding "${want.accepts}"`;
    check(got.status === want.status, `${label}: ${want.status} (${got.status})`);
    if (want.status !== 200) continue;
    check(got.headers['content-encoding'] === want.encoding, `${label}: Content-Encoding ${want.encoding} (${got.headers['content-encoding']})`);
    check(got.body.equals(readFileSync(join(folder, want.file))), `${label}: the bytes of ${want.file}`);
    check(/Accept-Encoding/.test(got.headers.vary ?? ''), `${label}: Vary names Accept-Encoding`);
  }
  const first = await get(server.url + 'page.js', { 'Accept-Encoding': 'br' });
  const again = await get(server.url + 'page.js', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
  check(again.status === 304 && again.body.length === 0, `an unchanged file asked again by its ETag is a 304 (${again.status})`);
} finally {
  await browser.close();
  server.close();
  rmSync(folder, { recursive: true, force: true });
}
checks.finish();
