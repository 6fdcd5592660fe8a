// The on-screen controls on a phone-sized page with touch emulation: with them alone the player
// goes from the title (a tap on the picture) to a mission, flies (a held arrow repeats), fires,
// quits to the menu (Yes) and reaches the farewell and the page's end.
import { Checks, launch, options, serve, shown, sleep, until, untilShows } from './browser.mjs';
import { GROUND, HEIGHT, WIDTH, count, difference, groundTop, harnessPictures, tilt } from './reference.mjs';

const { site, flightsim } = options();
const checks = new Checks('web.touch');
const check = checks.check.bind(checks);

const expected = harnessPictures(flightsim, [
  'wait 0.5', 'key enter', 'wait +0.5', 'screenshot menu.png', 'key 3', 'wait +1.5', 'screenshot farewell.png', 'end',
]);
const inMission = (picture) => count(picture, [GROUND]) > WIDTH * HEIGHT / 4;
// The tilt of the first whole frame shown from now on.
const shownTilt = async (page) => {
  let found = null;
  await until(async () => (found = tilt(await shown(page))) !== null, 2000, 10);
  return found;
};

const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(server.url);
  await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000);

  const controls = await page.evaluate(() => Array.from(document.querySelectorAll('#touch button'), (b) => ({
    key: b.dataset.key, label: b.getAttribute('aria-label'), visible: b.getBoundingClientRect().width > 0,
  })));
  check(await page.evaluate(() => !document.getElementById('touch').hidden), 'the touch controls show on a touch screen');
  const keys = controls.map((c) => c.key).sort().join(' ');
  check(keys === '1 2 3 _ down enter fire l left no p right up x yes', `the controls: ${keys}`);
  check(controls.every((c) => c.label), 'every control has a label');
  const picture = await page.evaluate(() => {
    const r = document.getElementById('picture').getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, width: r.width, height: r.height };
  });
  check(Math.abs(picture.width / picture.height - 4 / 3) < 0.01 && picture.width >= 389, `the picture fills the width at 4:3: ${JSON.stringify(picture)}`);

  const centre = async (key) => {
    const box = await (await page.$(`#touch button[data-key="${key}"]`)).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  const tap = async (key) => page.touchscreen.tap(...(await centre(key)));
  const hold = async (key, ms) => {
    await page.touchscreen.touchStart(...(await centre(key)));
    await sleep(ms);
    await page.touchscreen.touchEnd();
  };

  await page.touchscreen.tap(picture.width / 2, picture.top + picture.height / 2);
  let left = await untilShows(page, expected.menu, 10000, difference);
  check(left.count === 0, `a tap on the picture leaves the title for the menu (${left.count} pixels differ, first ${left.first})`);
  // In portrait the controls a screen needs sit in the band below the picture (shown once the
  // page hears of the menu).
  const tops = () => page.evaluate(() => Array.from(document.querySelectorAll('#touch button'))
    .filter((b) => !b.hidden).map((b) => b.getBoundingClientRect().top));
  await until(async () => (await tops()).length === 3, 3000);
  const shownTops = await tops();
  check(shownTops.length === 3 && shownTops.every((top) => top >= picture.bottom - 0.5),
    `the menu's buttons are below the picture, not over it: ${shownTops} (picture to ${picture.bottom})`);

  await tap('1');
  check(await until(async () => inMission(await shown(page)), 5000), 'a tap on 1 starts a mission');
  await until(() => page.evaluate(() => window.flightsim.controlsMode() === 'mission'), 3000);
  await sleep(300);

  // One tap banks a step; a held arrow repeats, banking to the limit the other way.
  await tap('left');
  await sleep(400);
  const oneStep = await shownTilt(page);
  await hold('right', 1500);
  await sleep(300);
  const held = await shownTilt(page);
  check(oneStep !== 0, `a tap on the left arrow tilts the horizon: ${oneStep}`);
  check(Math.sign(held) === -Math.sign(oneStep) && Math.abs(held) >= 3 * Math.abs(oneStep),
    `a held right arrow repeats: tilt ${held} after one left step's ${oneStep}`);

  await page.evaluate(() => {
    window.tracerPictures = 0;
    window.flightsim.onPicture = (view) => {
      for (let y = 290; y < 310; ++y) for (let x = 130; x < 190; ++x) {
        if (view[y * 640 + x] === 15 || view[y * 640 + x] === 4) { ++window.tracerPictures; return; }
      }
    };
  });
  // The left tracers run from (50, 400) to the sight; level first so they cross the same ground.
  await tap('l');
  await sleep(300);
  await tap('fire');
  check(await until(() => page.evaluate(() => window.tracerPictures > 0), 3000), 'a tap on fire shows the tracers');
  await page.evaluate(() => { window.flightsim.onPicture = null; });

  await tap('x');
  // The answer is typed once the question takes a line.
  check(await until(() => page.evaluate(() => window.flightsim.typing()), 5000), 'x asks the quit question');
  await until(() => page.evaluate(() => window.flightsim.controlsMode() === 'question'), 3000);
  await tap('yes');
  left = await untilShows(page, expected.menu, 5000, difference);
  check(left.count === 0, `x and Yes lead back to the menu (${left.count} pixels differ)`);
  await tap('3');
  left = await untilShows(page, expected.farewell, 8000, difference);
  check(left.count === 0, `3 leads to the farewell (${left.count} pixels differ)`);
  await until(() => page.evaluate(() => window.flightsim.controlsMode() === 'line'), 5000);
  await tap('enter');
  check(await until(() => page.evaluate(() => !document.getElementById('ended').hidden), 5000), 'Enter ends the game');
  if (process.env.KEEP_SCREENSHOT) await page.screenshot({ path: process.env.KEEP_SCREENSHOT });
  check(errors.length === 0, `no errors on the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
checks.finish();
