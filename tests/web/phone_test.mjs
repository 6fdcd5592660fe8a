// The browser edition as a phone game, in headless Chromium with touch emulation: the picture as
// large as each phone size allows with the controls clear of the sight, the health line and the
// radar; the buttons each screen needs; fullscreen keeping them; held controls acting together; a
// finger sliding onto another button; Yes and No; a notch's safe areas; axe-core on each screen;
// and what the live region reads on the menu, the help and in a mission.
import { Checks, launch, options, serve, shown, sleep, until } from './browser.mjs';
import { GROUND, HEIGHT, WIDTH, count, tilt } from './reference.mjs';
import { axeViolations } from './a11y.mjs';

const { site } = options();
const checks = new Checks('web.phone');
const check = checks.check.bind(checks);

const inMission = (picture) => count(picture, [GROUND]) > WIDTH * HEIGHT / 4;
const shownTilt = async (page) => {
  let found = null;
  await until(async () => (found = tilt(await shown(page))) !== null, 2000, 10);
  return found;
};

// Parts of the picture (in its own 640 x 350 pixels) no control may cover.
const KEEP_CLEAR = {
  sight: [250, 110, 390, 190],
  'health line': [0, 0, 320, 28],
  radar: [580, 0, 640, 45],
};

// Where the picture is, and every shown control (and the status line) with its box.
const geometry = (page) => page.evaluate(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
  const shownBox = (e) => (e.offsetParent !== null || getComputedStyle(e).position === 'fixed' ? box(e) : null);
  return {
    viewport: { width: innerWidth, height: innerHeight },
    picture: box(document.getElementById('picture')),
    controls: Array.from(document.querySelectorAll('#touch button')).filter((b) => !b.hidden && shownBox(b))
      .map((b) => ({ key: b.dataset.key, ...box(b) })),
    status: shownBox(document.getElementById('status')),
  };
});
const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
// A part of the picture, in page pixels.
const onPage = (picture, [x0, y0, x1, y1]) => {
  const sx = (picture.right - picture.left) / WIDTH, sy = (picture.bottom - picture.top) / HEIGHT;
  return { left: picture.left + x0 * sx, top: picture.top + y0 * sy, right: picture.left + x1 * sx, bottom: picture.top + y1 * sy };
};
const shownKeys = (page) => page.evaluate(() => Array.from(document.querySelectorAll('#touch button'))
  .filter((b) => !b.hidden).map((b) => b.dataset.key).sort().join(' '));
const centre = (b) => [(b.left + b.right) / 2, (b.top + b.bottom) / 2];

const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(server.url);
  await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000);
  const session = await page.createCDPSession();

  const buttonBox = async (key) => (await geometry(page)).controls.find((c) => c.key === key);
  const tap = async (key) => page.touchscreen.tap(...centre(await buttonBox(key)));
  const scene = () => page.evaluate(() => window.flightsim.scene());
  const mode = () => page.evaluate(() => window.flightsim.controlsMode());
  const announced = () => page.evaluate(() => window.flightsim.announced());
  const axeOn = async (screen) => {
    const violations = await axeViolations(page);
    check(violations.length === 0, `axe finds nothing on the phone's ${screen}: ${violations.join('; ')}`);
  };
  // What each screen shows: its buttons, and axe on it.
  const screenShows = async (screen, keys) => {
    check(await until(async () => (await shownKeys(page)) === keys, 3000), `the ${screen} shows ${keys || 'no button'}: ${await shownKeys(page)}`);
    await axeOn(screen);
  };

  // --- The title: nothing but a tap on the picture, and the page says so ---
  await screenShows('title', '');
  check(/tap the picture/.test(await page.evaluate(() => document.getElementById('status').textContent)),
    'the title says to press a key or tap the picture');
  const picture = (await geometry(page)).picture;
  await page.touchscreen.tap((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2);
  check(await until(async () => (await scene()) === 'menu', 8000), 'a tap on the title\'s picture leads to the menu');

  // --- The menu: 1 2 3; a tap on the picture sends nothing here ---
  await screenShows('menu', '1 2 3');
  await sleep(2500);
  check(/1=New Game/.test(await announced()) && /3=Exit/.test(await announced()), `the live region reads the menu: ${await announced()}`);
  await page.touchscreen.tap((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2);
  await sleep(600);
  check((await scene()) === 'menu', 'a tap on the menu\'s picture sends nothing');

  await tap('2');
  check(await until(async () => (await scene()) === 'help', 3000), '2 shows the help');
  await screenShows('help', 'enter');
  check(await until(async () => /Space Bar shoots your gun/.test(await announced()), 4000), `the live region reads the help: ${await announced()}`);
  await tap('enter');
  check(await until(async () => (await scene()) === 'menu', 3000), 'Enter leaves the help');
  await tap('1');
  check(await until(async () => inMission(await shown(page)), 5000), '1 starts a mission');

  // --- A mission ---
  await screenShows('mission', '_ down fire l left p right up x');
  check(await until(async () => /Health: 100\./.test(await announced()) && /Enemies left: \d+\./.test(await announced()), 4000),
    `the live region tells the health and the enemies left: ${await announced()}`);

  // The picture's size and what stays clear, on each phone size, upright and on its side.
  const SIZES = [[320, 568], [360, 640], [390, 844]];
  for (const [width, height] of SIZES.flatMap(([w, h]) => [[w, h], [h, w]])) {
    await page.setViewport({ width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await sleep(300);
    const g = await geometry(page);
    const name = `${width} x ${height}`;
    const widest = Math.min(width, height * 4 / 3);
    const p = g.picture;
    check(Math.abs(p.right - p.left - widest) < 1 && Math.abs((p.right - p.left) / (p.bottom - p.top) - 4 / 3) < 0.01,
      `${name}: the picture is the widest 4:3 that fits (${widest.toFixed(1)} wide): ${JSON.stringify(p)}`);
    const boxes = [...g.controls, ...(g.status ? [{ key: 'status line', ...g.status }] : [])];
    for (const [part, area] of Object.entries(KEEP_CLEAR)) {
      const over = boxes.filter((b) => overlaps(b, onPage(p, area))).map((b) => b.key);
      check(over.length === 0, `${name}: nothing over the ${part}: ${over}`);
    }
    const small = g.controls.filter((c) => c.right - c.left < 48 || c.bottom - c.top < 48).map((c) => c.key);
    check(small.length === 0, `${name}: every button is at least 48 x 48: ${small}`);
    const outside = boxes.filter((b) => b.left < 0 || b.top < 0 || b.right > width + 0.5 || b.bottom > height + 0.5).map((b) => b.key);
    check(outside.length === 0, `${name}: every control is on the screen: ${outside}`);
    const thumbs = g.controls.filter((c) => ['up', 'down', 'left', 'right'].includes(c.key) ? c.right > width / 2 : c.key === 'fire' && c.left < width / 2);
    check(thumbs.length === 0, `${name}: the directions under the left thumb, Fire under the right: ${thumbs.map((c) => c.key)}`);
    const crossing = g.controls.filter((a) => g.controls.some((b) => a !== b && overlaps(a, b))).map((c) => c.key);
    check(crossing.length === 0, `${name}: no button over another: ${crossing}`);
    check(g.status && g.status.bottom <= height && g.status.top >= 0, `${name}: the status line is on the screen: ${JSON.stringify(g.status)}`);
  }

  // The keys list, below the picture's screen, is a large enough target and leaves the picture be.
  const summary = await page.evaluate(() => document.querySelector('#keys summary').getBoundingClientRect().height);
  check(summary >= 48, `the Keys summary is at least 48 px tall: ${summary}`);
  const before = (await geometry(page)).picture;
  await page.evaluate(() => { document.getElementById('keys').open = true; });
  await sleep(300);
  const opened = (await geometry(page)).picture;
  await page.evaluate(() => { document.getElementById('keys').open = false; });
  check(JSON.stringify(before) === JSON.stringify(opened), `opening Keys leaves the picture's size: ${JSON.stringify([before, opened])}`);

  // A notch: the safe areas keep the picture and the controls clear of it.
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await session.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, left: 47, right: 47, bottom: 21 } });
  await sleep(300);
  {
    const g = await geometry(page);
    const p = g.picture;
    const clear = [{ key: 'picture', ...p }, ...g.controls, { key: 'status line', ...g.status }]
      .filter((b) => b.left < 47 - 0.5 || b.right > 844 - 47 + 0.5 || b.bottom > 390 - 21 + 0.5).map((b) => b.key);
    check(clear.length === 0, `with a notch the picture and the controls keep to the safe area: ${clear}`);
    check(Math.abs(p.bottom - p.top - (390 - 21)) < 1, `with a notch the picture is as tall as the safe area: ${JSON.stringify(p)}`);
  }
  await session.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await sleep(300);

  // Held ▶ and Fire together bank and fire in turns, and ▶ goes on after Fire is let go.
  await page.evaluate(() => {
    window.tracers = [];
    window.flightsim.onPicture = (view) => {
      for (let y = 290; y < 310; ++y) for (let x = 130; x < 190; ++x) {
        if (view[y * 640 + x] === 15 || view[y * 640 + x] === 4) { window.tracers.push(performance.now()); return; }
      }
    };
  });
  await tap('l');
  await sleep(600);
  const level = await shownTilt(page);
  await tap('right');
  await sleep(400);
  const step = Math.abs((await shownTilt(page)) - level);  // one bank step's tilt
  check(step > 0, `a tap on ▶ banks one step: tilt ${level} to ${level + step}`);
  const right = await page.touchscreen.touchStart(...centre(await buttonBox('right')));
  await sleep(50);
  const fire = await page.touchscreen.touchStart(...centre(await buttonBox('fire')));
  const bothFrom = await page.evaluate(() => performance.now());
  await sleep(1300);
  const both = await shownTilt(page);
  const lateTracers = await page.evaluate((from) => window.tracers.filter((t) => t > from + 700).length, bothFrom);
  await fire.end();
  await sleep(1000);
  const after = await shownTilt(page);
  await right.end();
  await page.evaluate(() => { window.flightsim.onPicture = null; });
  check(lateTracers > 0, `held Fire goes on firing while ▶ is held: ${lateTracers} pictures with tracers after 0.7 s`);
  // (one step from the tap, one from the press, then about 4 repeats at half the pace)
  check(Math.abs(both - level) >= 4 * step, `held ▶ goes on banking while Fire is held: tilt ${level} to ${both}, a step ${step}`);
  check(Math.sign(after - level) === Math.sign(both - level) && Math.abs(after - level) > Math.abs(both - level) + step,
    `▶ goes on after Fire is let go: tilt ${both} to ${after}`);

  // A finger sliding from ◀ onto ▲ lets ◀ go and holds ▲.
  await tap('l');
  await sleep(600);
  const [leftX, leftY] = centre(await buttonBox('left'));
  const [upX, upY] = centre(await buttonBox('up'));
  const slide = await page.touchscreen.touchStart(leftX, leftY);
  await sleep(150);
  await slide.move(upX, upY);
  await sleep(100);
  const held = await page.evaluate(() => Array.from(document.querySelectorAll('#touch .held'), (b) => b.dataset.key).join(' '));
  await sleep(1200);
  const slid = await shownTilt(page);
  await slide.end();
  check(held === 'up', `after the slide ▲ is held and ◀ is not: ${held}`);
  check(Math.abs(slid - level) <= 1.5 * step, `after the slide ◀ no longer repeats: tilt ${slid}, level ${level}, a step ${step}`);

  // Fullscreen keeps the controls.
  await tap('l');
  await page.evaluate(() => document.getElementById('fullscreen').scrollIntoView());
  await page.touchscreen.tap(...centre(await page.evaluate(() => {
    const r = document.getElementById('fullscreen').getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  })));
  check(await until(() => page.evaluate(() => document.fullscreenElement?.id === 'stage'), 3000), 'the fullscreen button makes the stage fullscreen');
  await sleep(300);
  const inFull = await page.evaluate(() => Array.from(document.querySelectorAll('#touch button')).filter((b) => !b.hidden)
    .filter((b) => document.fullscreenElement.contains(b) && b.getBoundingClientRect().width >= 48).length);
  check(inFull === 9, `fullscreen keeps the mission's nine controls: ${inFull}`);
  check(await page.evaluate(() => document.getElementById('fullscreen').textContent) === 'Fullscreen', 'a phone\'s fullscreen button names no keyboard key');
  await page.evaluate(() => document.exitFullscreen());
  await sleep(300);

  // Yes and No at the quit question.
  await tap('x');
  check(await until(async () => (await mode()) === 'question', 5000), 'x asks the quit question');
  await screenShows('question', 'no yes');
  check(await until(async () => /SURE you want to quit/.test(await announced()), 4000), `the live region reads the question: ${await announced()}`);
  await tap('no');
  check(await until(async () => (await mode()) === 'mission', 3000) && (await scene()) === 'mission', 'No goes on with the mission');
  await tap('x');
  await until(async () => (await mode()) === 'question', 5000);
  await tap('yes');
  check(await until(async () => (await scene()) === 'menu', 5000), 'Yes goes back to the menu');
  await tap('3');
  check(await until(async () => (await scene()) === 'farewell' && (await mode()) === 'line', 8000), '3 leads to the farewell');
  await screenShows('farewell', 'enter');
  await tap('enter');
  check(await until(() => page.evaluate(() => !document.getElementById('ended').hidden), 5000), 'Enter ends the game');
  await axeOn('end page');
  check(errors.length === 0, `no errors on the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
checks.finish();
