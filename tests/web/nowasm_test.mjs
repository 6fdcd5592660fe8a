// A browser without WebAssembly gets a plain sentence saying so, and no game.
import { Checks, launch, options, serve, sleep } from './browser.mjs';

const { site } = options();
const checks = new Checks('web.nowasm');
const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  // A browser without it: the page's scripts find no WebAssembly object.
  await page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
  await page.goto(server.url);
  await sleep(500);
  const seen = await page.evaluate(() => ({
    wasm: typeof WebAssembly,
    sentence: document.getElementById('nowasm').hidden ? '' : document.getElementById('nowasm').textContent,
    game: !document.getElementById('game').hidden,
  }));
  checks.check(seen.wasm === 'undefined', `this browser has no WebAssembly (${seen.wasm})`);
  checks.check(/needs WebAssembly/.test(seen.sentence), `the page says it needs WebAssembly: "${seen.sentence}"`);
  checks.check(!seen.game, 'no game is shown');
} finally {
  await browser.close();
  server.close();
}
checks.finish();
