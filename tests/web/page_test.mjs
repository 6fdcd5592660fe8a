// The browser edition played with the keyboard in headless Chromium: title, menu, help, a
// mission flown and fired in, the quit question, the farewell and the page's end. The menu, the
// help and the farewell must show exactly the harness's attributes; a mission frame is checked
// by its structure.
import { Checks, launch, options, serve, shown, sleep, until, untilShows } from './browser.mjs';
import { GROUND, HEIGHT, WIDTH, count, crop, difference, groundTop, harnessPictures, tilt } from './reference.mjs';

const { site, flightsim } = options();
const checks = new Checks('web.page');
const check = checks.check.bind(checks);

// The harness's pictures of the same screens, reached by the same keys.
const expected = harnessPictures(flightsim, [
  'wait 0.5', 'key a', 'wait +0.5', 'screenshot menu.png',
  'key 2', 'wait +1.0', 'screenshot help.png',
  'key a', 'wait +0.5', 'key 1', 'wait +0.5', 'screenshot mission.png',
  'key x', 'wait +0.5', 'key y', 'key enter', 'wait +1.0', 'screenshot menu-again.png',
  'key 3', 'wait +1.5', 'screenshot farewell.png', 'end',
]);
check(expected['menu-again'] === expected.menu, 'the harness shows the same menu after a mission');

// The HUD's second text row (health, enemies left, level) and the sight's box around the centre.
const HUD_ROW = [0, 14, 400, 28];
const SIGHT = [278, 128, 363, 173];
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
  await page.setViewport({ width: 1280, height: 720 });
  await page.evaluateOnNewDocument(() => {
    window.focusChanges = [];
    for (const kind of ['blur', 'focus']) window.addEventListener(kind, (e) => { if (e.isTrusted) window.focusChanges.push(kind); });
  });
  await page.goto(server.url);

  // The title: pictures come, and the page has taken the focus.
  const titleShown = await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000);
  check(titleShown, 'the title is drawn on the canvas');
  check(await page.evaluate(() => document.activeElement.id) === 'stage', 'the picture has the focus after loading');
  check(await page.evaluate(() => document.getElementById('touch').hidden), 'no touch controls without a touch screen');
  const keyRows = await page.evaluate(() => Object.fromEntries(
    Array.from(document.querySelectorAll('#keys tr'), (row) => [row.cells[0].textContent, row.cells[1].textContent])));
  check(/quit/.test(keyRows.x) && /freeze/.test(keyRows._), `the keys beside the picture name x and _: ${JSON.stringify(keyRows)}`);

  // Arrows and Space do not scroll the page.
  await page.evaluate(() => { document.body.style.height = '3000px'; });
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
  check(await page.evaluate(() => window.scrollY) === 0, 'arrows and Space do not scroll the page');
  await page.evaluate(() => { document.body.style.height = ''; });

  // Alt+Enter: the picture alone fills the screen, still 4:3 and letterboxed; again, back.
  const pictureBox = () => page.evaluate(() => {
    const r = document.getElementById('picture').getBoundingClientRect();
    return { width: r.width, height: r.height, full: document.fullscreenElement?.id ?? null };
  });
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  const full = await until(async () => { const box = await pictureBox(); return box.full === 'stage' && box; }, 3000);
  check(full && Math.abs(full.width / full.height - 4 / 3) < 0.01, `Alt+Enter shows the picture fullscreen at 4:3: ${JSON.stringify(full)}`);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  check(await until(async () => (await pictureBox()).full === null, 3000), 'Alt+Enter again leaves fullscreen');

  // Title, then the menu (the two keys above may already have left the title).
  await page.keyboard.press('a');
  let left = await untilShows(page, expected.menu, 10000, difference);
  check(left.count === 0, `the menu as the harness shows it (${left.count} pixels differ, first ${left.first})`);

  await page.keyboard.press('2');
  left = await untilShows(page, expected.help, 5000, difference);
  check(left.count === 0, `the help as the harness shows it (${left.count} pixels differ, first ${left.first})`);
  await page.keyboard.press('a');
  left = await untilShows(page, expected.menu, 5000, difference);
  check(left.count === 0, `the menu again after the help (${left.count} pixels differ, first ${left.first})`);

  // A mission: its frames have the harness's HUD row, sight and a level horizon.
  await page.keyboard.press('1');
  const flying = await until(async () => inMission(await shown(page)), 5000);
  check(flying, 'the mission is drawn');
  await sleep(300);
  const frame = await until(async () => { const picture = await shown(page); return tilt(picture) !== null && picture; }, 2000, 10);
  // The plane's marker (a white line from top to bottom) drifts with time; leave its columns out.
  const marker = (picture) => new Set(Array.from({ length: WIDTH }, (_, x) => x)
    .filter((x) => picture[100 * WIDTH + x] === 'f' && picture[250 * WIDTH + x] === 'f'));
  const markers = new Set([...marker(frame), ...marker(expected.mission)]);
  const withoutMarker = (picture) => Array.from(picture, (a, i) => (markers.has(i % WIDTH) ? '.' : a)).join('');
  const onlyRed = (picture) => picture.replace(/[^4]/g, '.');
  const hud = difference(crop(withoutMarker(frame), HUD_ROW), crop(withoutMarker(expected.mission), HUD_ROW));
  check(hud.count === 0, `the HUD row as the harness shows it (${hud.count} pixels differ)`);
  // The sight: its red box and ring stand still.
  const sight = difference(onlyRed(crop(frame, SIGHT)), onlyRed(crop(expected.mission, SIGHT)));
  check(sight.count === 0 && count(crop(frame, SIGHT), ['4']) > 100,
    `the sight as the harness shows it (${sight.count} pixels differ)`);
  if (process.env.KEEP_FRAME) (await import('node:fs')).writeFileSync(process.env.KEEP_FRAME, frame);
  check(groundTop(frame, 220) === groundTop(expected.mission, 220) && tilt(frame) === 0,
    `the horizon level where the harness has it: ${groundTop(frame, 220)}, tilt ${tilt(frame)}`);

  // An arrow banks the plane: the horizon tilts.
  await page.keyboard.press('ArrowLeft');
  const tilted = await until(async () => await shownTilt(page) !== 0, 3000);
  check(tilted, 'a left arrow tilts the horizon');
  await sleep(300);
  const oneStep = await shownTilt(page);
  // A held key repeats by the page's own typematic rate (the browser sends a single key-down here).
  await page.keyboard.down('ArrowRight');
  await sleep(1500);
  await page.keyboard.up('ArrowRight');
  await sleep(300);
  const held = await shownTilt(page);
  check(Math.sign(held) === -Math.sign(oneStep) && Math.abs(held) >= 3 * Math.abs(oneStep),
    `a held right arrow repeats: tilt ${held} after one left step's ${oneStep} (focus changes ${await page.evaluate(() => window.focusChanges.join(' '))})`);
  await page.keyboard.press('l');
  await sleep(300);

  // Space fires: tracers rise through the ground from the lower corners to the sight.
  await page.evaluate(() => {
    window.tracerPictures = 0;
    window.flightsim.onPicture = (view) => {
      let tracer = 0;
      for (let y = 290; y < 310; ++y) for (let x = 130; x < 190; ++x) if (view[y * 640 + x] === 15 || view[y * 640 + x] === 4) ++tracer;
      if (tracer > 0) ++window.tracerPictures;
    };
  });
  await page.keyboard.press('Space');
  const fired = await until(() => page.evaluate(() => window.tracerPictures > 0), 3000);
  check(fired, 'Space shows the tracers');
  await page.evaluate(() => { window.flightsim.onPicture = null; });

  // The page loses the focus: the game stands still, with no new pictures, until it is back.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await sleep(200);
  const pausedAt = await page.evaluate(() => window.flightsim.picturesShown());
  await sleep(1000);
  const whilePaused = await page.evaluate(() => window.flightsim.picturesShown()) - pausedAt;
  check(whilePaused === 0, `no pictures while the page has no focus (${whilePaused})`);
  check(/Paused/.test(await page.evaluate(() => document.getElementById('status').textContent)), 'the page says it is paused');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  const goesOn = await until(() => page.evaluate((n) => window.flightsim.picturesShown() > n + 3, pausedAt), 2000);
  check(goesOn, 'the game goes on when the focus is back');

  // The quit question and back to the menu.
  await page.keyboard.press('x');
  // The answer is typed once the question takes a line.
  check(await until(() => page.evaluate(() => window.flightsim.typing()), 5000), 'x asks the quit question');
  await page.keyboard.press('y');
  await page.keyboard.press('Enter');
  left = await untilShows(page, expected.menu, 5000, difference);
  check(left.count === 0, `the menu after quitting the mission (${left.count} pixels differ, first ${left.first})`);

  // The farewell, then the end page.
  await page.keyboard.press('3');
  left = await untilShows(page, expected.farewell, 8000, difference);
  check(left.count === 0, `the farewell as the harness shows it (${left.count} pixels differ, first ${left.first})`);
  await until(() => page.evaluate(() => window.flightsim.typing()), 5000);
  await page.keyboard.press('Enter');
  const ended = await until(() => page.evaluate(() => !document.getElementById('ended').hidden), 5000);
  check(ended, 'the page shows its end');
  check(await page.evaluate(() => document.getElementById('ended').textContent.includes('The game has ended.')),
    'the end page says the game has ended');
  check(await page.evaluate(() => document.getElementById('game').hidden), 'the picture is gone at the end');

  // Play again: a new title.
  const before = await page.evaluate(() => window.flightsim.picturesShown());
  await page.click('#again');
  const again = await until(() => page.evaluate((n) => window.flightsim.running() && window.flightsim.picturesShown() > n + 5, before), 5000);
  check(again, 'Play again starts a new game');
  check(errors.length === 0, `no errors on the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
checks.finish();
