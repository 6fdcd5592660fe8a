// The picture on the canvas is the same, pixel for pixel, drawn by WebGL's palette lookup or by
// the 2D canvas, in the drawing worker or, where a browser cannot hand a canvas to a worker, in the
// page: each canvas pixel is the colour of the game's pixel it enlarges, at whole-factor sizes of
// the title, the menu and a mission. Left to choose, the page draws in the worker, and prefers
// the 2D canvas to WebGL on a software rasteriser (the only WebGL headless Chromium has).
import { Checks, launch, options, serve, shown, sleep, until } from './browser.mjs';
import { GROUND, HEIGHT, WIDTH, count } from './reference.mjs';

const { site } = options();
const checks = new Checks('web.renderer');
const check = checks.check.bind(checks);

const RENDERERS = [
  { address: '?drawing=webgl', kind: 'webgl', where: 'worker' },
  { address: '?drawing=2d', kind: '2d', where: 'worker' },
  { address: '', kind: '2d', where: 'worker' },
  { address: '?drawing=webgl', withoutWorker: true, kind: 'webgl', where: 'page' },
  { address: '', withoutWorker: true, withoutWebGL: true, kind: '2d', where: 'page' },
];
// Page sizes giving different whole factors (the canvas is enlarged to the device pixels it covers).
const VIEWS = [
  { width: 1280, height: 720, deviceScaleFactor: 1 },
  { width: 800, height: 600, deviceScaleFactor: 2 },
];

// In the page: the canvas's pixels against the colours of the attributes they show, enlarged.
const compare = async () => {
  const { width, height, pixels, attributes, colours } = await window.flightsim.canvasPixels();
  const factorX = width / 640, factorY = height / 350;
  let differ = 0, first = null;
  const seen = new Set();
  for (let y = 0; y < height; ++y) {
    const row = Math.floor(y / factorY) * 640;
    for (let x = 0; x < width; ++x) {
      const colour = (attributes[row + Math.floor(x / factorX)] & 15) * 4, at = (y * width + x) * 4;
      seen.add(colour);
      for (let k = 0; k < 4; ++k) {
        if (pixels[at + k] === colours[colour + k]) continue;
        if (!first) first = { x, y, got: Array.from(pixels.subarray(at, at + 4)), want: Array.from(colours.subarray(colour, colour + 4)) };
        ++differ;
        break;
      }
    }
  }
  return { width, height, factorX, factorY, differ, first, colours: seen.size };
};

const server = await serve(site);
// Chromium gives software WebGL only when asked.
const browser = await launch(['--enable-unsafe-swiftshader']);
try {
  for (const renderer of RENDERERS) {
    for (const view of VIEWS) {
      const label = `${renderer.kind} in the ${renderer.where} (${renderer.address || 'the page chooses'}) at ${view.width} x ${view.height} x ${view.deviceScaleFactor}`;
      const page = await browser.newPage();
      await page.setViewport(view);
      if (renderer.withoutWorker) {
        await page.evaluateOnNewDocument(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
      }
      if (renderer.withoutWebGL) {
        await page.evaluateOnNewDocument(() => {
          const original = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return /webgl/.test(kind) ? null : original.call(this, kind, ...rest);
          };
        });
      }
      await page.goto(server.url + renderer.address);
      check(await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000), `${label}: the title is drawn`);
      const drawn = await page.evaluate(() => [window.flightsim.renderer(), window.flightsim.drawnIn()]);
      check(drawn[0] === renderer.kind && drawn[1] === renderer.where, `${label}: drawn so (${drawn})`);
      const scenes = [['the title', async () => {}],
                      ['the menu', async () => { await page.keyboard.press('a'); await sleep(1500); }],
                      ['a mission', async () => {
                        await page.keyboard.press('1');
                        await until(async () => count(await shown(page), [GROUND]) > WIDTH * HEIGHT / 4, 5000);
                      }]];
      for (const [scene, reach] of scenes) {
        await reach();
        const seen = await page.evaluate(compare);
        check(seen.differ === 0, `${label}, ${scene}: every canvas pixel is its game pixel's colour: ${JSON.stringify(seen)}`);
        check(seen.colours > 1 && Number.isInteger(seen.factorX) && Number.isInteger(seen.factorY) && seen.factorX * seen.factorY > 1,
              `${label}, ${scene}: an enlarged picture of several colours: ${JSON.stringify(seen)}`);
      }
      await page.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}
checks.finish();
