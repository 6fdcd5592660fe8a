// The page for a keyboard-only player and a screen reader on a desktop: Tab and Shift+Tab leave
// the picture for the page's switches and come back (the game never gets them), the picture shows
// when it has the keys, the status line names each screen, and axe-core finds nothing on any
// screen from the title to the end page.
import { Checks, launch, options, serve, sleep, until } from './browser.mjs';
import { axeViolations } from './a11y.mjs';

const { site } = options();
const checks = new Checks('web.access');
const check = checks.check.bind(checks);

const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(server.url);
  await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000);

  const scene = () => page.evaluate(() => window.flightsim.scene());
  const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
  const status = () => page.evaluate(() => document.getElementById('status').textContent);
  const key = async (name) => { await page.keyboard.press(name); await sleep(100); };
  const axeOn = async (screen) => {
    const violations = await axeViolations(page);
    check(violations.length === 0, `axe finds nothing on the ${screen}: ${violations.join('; ')}`);
  };

  check(/Press a key/.test(await status()), `the title's status says to press a key: ${await status()}`);
  await axeOn('title');
  await key('Enter');
  check(await until(async () => (await scene()) === 'menu', 8000), 'a key leaves the title');

  // Tab leaves the picture for the page's first control; Shift+Tab comes back.
  check((await focused()) === 'stage', `the picture has the keys at the start: ${await focused()}`);
  await key('Tab');
  check((await focused()) === 'fullscreen', `Tab leaves the picture for the fullscreen button: ${await focused()}`);
  await key('Tab');
  check((await focused()) === 'reduce-flashing', `Tab again reaches the Reduce flashing switch: ${await focused()}`);
  await key('Space');
  check(await page.evaluate(() => document.getElementById('reduce-flashing').checked), 'Space works the switch from the keyboard');
  await key('Space');
  await page.keyboard.down('Shift');
  await key('Tab');
  await key('Tab');
  await page.keyboard.up('Shift');
  check((await focused()) === 'stage', `Shift+Tab twice comes back to the picture: ${await focused()}`);
  check(await page.evaluate(() => getComputedStyle(document.getElementById('stage')).outlineStyle !== 'none'),
    'the picture shows it has the keys');
  check((await scene()) === 'menu', 'the menu took no key from Tab');
  check(/Menu/.test(await status()), `the status line names the menu: ${await status()}`);
  await axeOn('menu');

  await key('2');
  check(await until(async () => (await scene()) === 'help', 3000), '2 shows the help');
  check(/Help/.test(await status()), `the status line names the help: ${await status()}`);
  await axeOn('help');
  await key('Enter');
  await until(async () => (await scene()) === 'menu', 3000);
  await key('1');
  check(await until(async () => (await scene()) === 'mission', 5000), '1 starts a mission');
  check(/mission/.test(await status()), `the status line names the mission: ${await status()}`);
  await axeOn('mission');
  await key('x');
  check(await until(() => page.evaluate(() => window.flightsim.typing()), 5000), 'x asks the quit question');
  check(/y then Enter/.test(await status()), `the status line tells how to answer: ${await status()}`);
  await axeOn('quit question');
  await key('y');
  await key('Enter');
  check(await until(async () => (await scene()) === 'menu', 5000), 'y then Enter goes back to the menu');
  await key('3');
  check(await until(async () => (await scene()) === 'farewell', 8000), '3 leads to the farewell');
  check(/Farewell/.test(await status()), `the status line names the farewell: ${await status()}`);
  await axeOn('farewell');
  await until(() => page.evaluate(() => window.flightsim.typing()), 5000);
  await key('Enter');
  check(await until(() => page.evaluate(() => !document.getElementById('ended').hidden), 5000), 'Enter ends the game');
  await axeOn('end page');
  check(errors.length === 0, `no errors on the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
checks.finish();
