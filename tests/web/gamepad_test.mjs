// A gamepad alone, through the browser's Gamepad API (a stand-in pad with the standard layout):
// the title, the menu, a mission flown with the d-pad and fired at, the quit question answered
// with Y and A, the farewell and the page's end.
import { Checks, launch, options, serve, shown, sleep, until, untilShows } from './browser.mjs';
import { GROUND, HEIGHT, WIDTH, count, difference, groundTop, harnessPictures, tilt } from './reference.mjs';

const { site, flightsim } = options();
const checks = new Checks('web.gamepad');
const check = checks.check.bind(checks);

const expected = harnessPictures(flightsim, [
  'wait 0.5', 'key space', 'wait +0.5', 'screenshot menu.png', 'key 3', 'wait +1.5', 'screenshot farewell.png', 'end',
]);
const inMission = (picture) => count(picture, [GROUND]) > WIDTH * HEIGHT / 4;
// The tilt of the first whole frame shown from now on.
const shownTilt = async (page) => {
  let found = null;
  await until(async () => (found = tilt(await shown(page))) !== null, 2000, 10);
  return found;
};
// The standard layout's buttons.
const A = 0, Y = 3, LEFT_SHOULDER = 4, LEFT_TRIGGER = 6, RIGHT_TRIGGER = 7, BACK = 8, DPAD_LEFT = 14;

const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // The browser's pad list answers with a pad whose buttons the test sets.
  await page.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
    const pad = { index: 0, id: 'stand-in pad', mapping: 'standard', connected: true, buttons, axes: [0, 0, 0, 0] };
    navigator.getGamepads = () => [pad];
    window.standInPad = {
      connect() {
        const event = new Event('gamepadconnected');
        Object.defineProperty(event, 'gamepad', { value: pad });
        window.dispatchEvent(event);
      },
      set(index, down) { buttons[index] = { pressed: down, value: down ? 1 : 0 }; },
    };
  });
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(server.url);
  await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000);
  await page.evaluate(() => window.standInPad.connect());

  const setButton = (index, down) => page.evaluate((i, d) => window.standInPad.set(i, d), index, down);
  const pressButton = async (index) => {
    await setButton(index, true);
    await sleep(100);
    await setButton(index, false);
    await sleep(100);
  };
  const typing = () => until(() => page.evaluate(() => window.flightsim.typing()), 5000);

  await pressButton(A);
  let left = await untilShows(page, expected.menu, 10000, difference);
  check(left.count === 0, `A leaves the title for the menu (${left.count} pixels differ, first ${left.first})`);

  await pressButton(LEFT_SHOULDER);
  check(await until(async () => inMission(await shown(page)), 5000), 'the left shoulder (1) starts a mission');
  await sleep(300);

  await setButton(DPAD_LEFT, true);
  await sleep(1500);
  await setButton(DPAD_LEFT, false);
  await sleep(300);
  const held = await shownTilt(page);
  check(Math.abs(held) >= 20, `a held d-pad left banks on by the repeat: tilt ${held}`);

  await page.evaluate(() => {
    window.tracerPictures = 0;
    window.flightsim.onPicture = (view) => {
      for (let y = 290; y < 310; ++y) for (let x = 130; x < 190; ++x) {
        if (view[y * 640 + x] === 15 || view[y * 640 + x] === 4) { ++window.tracerPictures; return; }
      }
    };
  });
  await pressButton(2);  // X levels, so the tracers cross the same ground as in the other tests
  await sleep(300);
  await pressButton(RIGHT_TRIGGER);
  check(await until(() => page.evaluate(() => window.tracerPictures > 0), 3000), 'the right trigger fires');
  await page.evaluate(() => { window.tracerPictures = 0; });
  await sleep(300);
  await pressButton(A);
  check(await until(() => page.evaluate(() => window.tracerPictures > 0), 3000), 'A fires in a mission');
  await page.evaluate(() => { window.flightsim.onPicture = null; });

  await pressButton(BACK);
  check(await typing(), 'Back (x) asks the quit question');
  await pressButton(Y);
  await pressButton(A);  // Enter while a line is typed
  left = await untilShows(page, expected.menu, 5000, difference);
  check(left.count === 0, `Y and A answer the question and lead to the menu (${left.count} pixels differ)`);

  await pressButton(LEFT_TRIGGER);
  left = await untilShows(page, expected.farewell, 8000, difference);
  check(left.count === 0, `the left trigger (3) leads to the farewell (${left.count} pixels differ)`);
  await typing();
  await pressButton(A);
  check(await until(() => page.evaluate(() => !document.getElementById('ended').hidden), 5000), 'A ends the game');
  check(errors.length === 0, `no errors on the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
checks.finish();
