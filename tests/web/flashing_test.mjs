// The page's "Reduce flashing" switch: off by default, taken by the running game at once,
// remembered across a reload, and a game started with it on shows held fire gently. Held Space makes the game clear the picture before
// each shot's tracers; the plain display shows that nearly empty picture (the cockpit blinks), the
// gentler one keeps showing the cockpit, with the tracers on it.
import { Checks, launch, options, serve, shown, sleep, until, untilShows } from './browser.mjs';
import { GROUND, HEIGHT, WIDTH, count, difference, harnessPictures } from './reference.mjs';

const { site, flightsim } = options();
const checks = new Checks('web.flashing');
const check = checks.check.bind(checks);

const expectedMenu = harnessPictures(flightsim, ['wait 0.5', 'key a', 'wait +0.5', 'screenshot menu.png', 'end']).menu;
const inMission = (picture) => count(picture, [GROUND]) > WIDTH * HEIGHT / 4;
const switchState = (page) => page.evaluate(() => ({
  checked: document.getElementById('reduce-flashing').checked,
  stored: localStorage.getItem('flightsim.reduceFlashing'),
  pending: !document.getElementById('flashing-pending').hidden,
  game: window.flightsim?.reducedFlashing(),
}));

// From the title into a mission, then Space held for `seconds`: how many pictures were shown,
// how many of them had lost the cockpit (hardly any ground left), how many showed tracers in the
// lower left, where a shot's tracers start.
async function holdFireInMission(page, seconds) {
  check(await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000), 'the title is drawn');
  await page.keyboard.press('a');
  const left = await untilShows(page, expectedMenu, 10000, difference);
  check(left.count === 0, `the menu comes after the title (${left.count} pixels differ)`);
  await page.keyboard.press('1');
  check(await until(async () => inMission(await shown(page)), 5000), 'the mission is drawn');
  await sleep(500);
  return holdFire(page, seconds);
}

// Space held for `seconds` in the mission under way.
async function holdFire(page, seconds) {
  await page.evaluate((width) => {
    window.fire = { pictures: 0, blank: 0, tracers: 0 };
    window.flightsim.onPicture = (view) => {
      let ground = 0, tracer = 0;
      for (let i = 0; i < view.length; ++i) if ((view[i] & 15) === 2) ++ground;
      for (let y = 290; y < 310; ++y) for (let x = 130; x < 190; ++x) if (view[y * width + x] === 15 || view[y * width + x] === 4) ++tracer;
      ++window.fire.pictures;
      if (ground < view.length / 20) ++window.fire.blank;
      if (tracer > 0) ++window.fire.tracers;
    };
  }, WIDTH);
  await page.keyboard.down('Space');
  await sleep(seconds * 1000);
  await page.keyboard.up('Space');
  return page.evaluate(() => { window.flightsim.onPicture = null; return window.fire; });
}

const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(server.url);

  // Off by default, and beside the picture, never over it.
  await until(() => page.evaluate(() => window.flightsim?.running()), 10000);
  let state = await switchState(page);
  check(!state.checked && state.stored === null && state.game === false, `off by default: ${JSON.stringify(state)}`);
  const boxes = await page.evaluate(() => [document.getElementById('picture'), document.getElementById('reduce-flashing')]
    .map((element) => { const r = element.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; }));
  const [picture, box] = boxes;
  const overlaps = box.left < picture.right && box.right > picture.left && box.top < picture.bottom && box.bottom > picture.top;
  check(!overlaps && box.right > box.left, `the switch is beside the picture: ${JSON.stringify(boxes)}`);

  // The game's own look: held fire blanks the cockpit again and again.
  const plain = await holdFireInMission(page, 2);
  check(plain.blank >= 3 && plain.tracers > 0, `held fire blinks the cockpit without the switch: ${JSON.stringify(plain)}`);

  // Turned on in the middle of the mission: remembered, and the running game takes it at once.
  await page.click('#reduce-flashing');
  state = await switchState(page);
  check(state.checked && state.stored === 'on' && !state.pending && state.game === true,
    `turned on, remembered, taken at once: ${JSON.stringify(state)}`);
  check(await until(() => page.evaluate(() => document.activeElement.id === 'stage'), 1000),
    'a click on the switch gives the keys back to the picture');
  await sleep(500);
  const atOnce = await holdFire(page, 2);
  check(atOnce.blank === 0 && atOnce.pictures >= 10 && atOnce.tracers >= 3,
    `held fire is gentle at once, with no reload: ${JSON.stringify(atOnce)}`);

  await page.reload();
  await until(() => page.evaluate(() => window.flightsim?.running()), 10000);
  state = await switchState(page);
  check(state.checked && !state.pending && state.game === true, `on after a reload, and the game takes it: ${JSON.stringify(state)}`);
  const gentle = await holdFireInMission(page, 2);
  // The pictures go on (the plane's marker moves), none of them without the cockpit, and the
  // shots' tracers are seen on it.
  check(gentle.blank === 0 && gentle.pictures >= 10, `held fire keeps the cockpit with the switch on: ${JSON.stringify(gentle)}`);
  check(gentle.tracers >= 3, `held fire shows the tracers on the cockpit with the switch on: ${JSON.stringify(gentle)}`);

  // Turned off again: remembered too.
  await page.click('#reduce-flashing');
  await page.reload();
  await until(() => page.evaluate(() => window.flightsim?.running()), 10000);
  state = await switchState(page);
  check(!state.checked && state.stored === 'off' && state.game === false, `off again after a reload: ${JSON.stringify(state)}`);
  check(errors.length === 0, `no errors on the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
checks.finish();
