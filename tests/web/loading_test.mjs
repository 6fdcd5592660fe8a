// A failed load is told: the game's script or program blocked, refused by the server, or refused
// by the compiler leaves one sentence naming what failed and a "Try again" button, with no uncaught
// error; once the fault is gone, Try again starts the game.
import { Checks, launch, options, serve, until } from './browser.mjs';

const { site } = options();
const checks = new Checks('web.loading');
const check = checks.check.bind(checks);

// Once the game runs, the status line names its first screen, the title, and no failure.
const TITLE_STATUS = /^Press a key or (click|tap) the picture\.$/;
const RUNTIME = /\/flightsim\.js$/, PROGRAM = /\/flightsim\.wasm$/;
const CASES = [
  { name: 'flightsim.wasm blocked', blocks: PROGRAM, answer: 'abort', told: /flightsim\.wasm could not be downloaded/ },
  { name: 'flightsim.wasm refused by the server', blocks: PROGRAM, answer: 404, told: /flightsim\.wasm could not be downloaded \(the server answered 404/ },
  { name: 'flightsim.js blocked', blocks: RUNTIME, answer: 'abort', told: /flightsim\.js could not be downloaded/ },
  { name: 'the compile refused', refusesCompile: true, told: /could not compile the game's file flightsim\.wasm/ },
];

const server = await serve(site);
const browser = await launch();
try {
  for (const fault of CASES) {
    // Each case in a profile of its own: nothing cached, no offline worker from an earlier case.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const uncaught = [];
    page.on('pageerror', (error) => uncaught.push(error.message));
    let blocking = true;
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (!blocking || !fault.blocks?.test(request.url())) return request.continue();
      if (fault.answer === 'abort') return request.abort('failed');
      return request.respond({ status: fault.answer, contentType: 'text/plain', body: 'not here' });
    });
    if (fault.refusesCompile) {
      // As a browser whose policy forbids compiling WebAssembly answers.
      await page.evaluateOnNewDocument(() => {
        window.refusingCompile = true;
        for (const name of ['compile', 'compileStreaming', 'instantiate', 'instantiateStreaming']) {
          const original = WebAssembly[name];
          WebAssembly[name] = function (...args) {
            if (!window.refusingCompile) return original.apply(this, args);
            return Promise.reject(new WebAssembly.CompileError('WebAssembly.instantiate(): Wasm code generation disallowed by embedder'));
          };
        }
      });
    }
    await page.goto(server.url);
    const state = () => page.evaluate(() => ({
      status: document.getElementById('status').textContent,
      retry: !document.getElementById('retry').hidden,
      focused: document.activeElement?.id ?? '',
      pictures: window.flightsim.picturesShown(),
    }));
    const failed = await until(async () => { const s = await state(); return s.retry && s; }, 10000);
    check(failed && fault.told.test(failed.status), `${fault.name}: the page says what failed: "${failed?.status}"`);
    check(failed && failed.focused === 'retry', `${fault.name}: Try again has the focus (${failed?.focused})`);
    check(failed && failed.pictures === 0, `${fault.name}: no picture is shown`);
    check(uncaught.length === 0, `${fault.name}: no uncaught error: ${uncaught.join('; ')}`);

    blocking = false;
    await page.evaluate(() => { window.refusingCompile = false; });
    await page.click('#retry');
    const playing = await until(async () => { const s = await state(); return s.pictures > 5 && s; }, 10000);
    check(playing, `${fault.name}: Try again, once the fault is gone, starts the game`);
    check(playing && !playing.retry && TITLE_STATUS.test(playing.status), `${fault.name}: the failure's sentence and button are gone: ${JSON.stringify(playing)}`);
    check(uncaught.length === 0, `${fault.name}: no uncaught error after Try again: ${uncaught.join('; ')}`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
checks.finish();
