// Watching replays in the page: a file recorded by the harness, chosen with "Watch a replay", plays
// at its recorded pace to the harness's own end (the page's keys do nothing for it but p, which
// pauses it), then says "(replay ended)" and offers "Play it yourself", which starts a fresh game.
// Bad files dropped on the page are told by name, and the game goes on. The replay's link, opened
// in a new page, plays to its end; a link that does not unpack is told, and nothing plays. The
// watched replay saved as a GIF: ImageMagick reads it, 640 x 480, as long as the replay. A replay
// too long for a link is offered as a file, saying why; Esc ends a replay.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Checks, launch, options, serve, sleep, until, captureDownloads } from './browser.mjs';
import { difference, readPalettePng } from './reference.mjs';
import { axeViolations } from './a11y.mjs';

const { site, flightsim } = options();
const checks = new Checks('web.watch');
const check = checks.check.bind(checks);
const folder = mkdtempSync(join(tmpdir(), 'flightsim-watch-'));
const harness = (args, input) => spawnSync(flightsim, ['--headless', ...args], { input, encoding: 'utf8', timeout: 120000 });

// A short game recorded by the harness (the title, the menu, a mission turned and fired in), and
// the harness's own picture where the replay ends.
const recorded = join(folder, 'short.replay');
const recording = harness(['--record', recorded],
  'wait 0.5\nkey a\nwait 1\nkey 1\nwait 2\nkey left\nkey space\nwait 2.5\nkey up\nwait 3.2\nend\n');
check(recording.status === 0, `the harness records a replay: ${recording.stderr}`);
const endPicture = join(folder, 'end.png');
harness(['--replay', recorded], `wait 100000\nscreenshot ${endPicture}\nend\n`);
const harnessEnd = readPalettePng(endPicture);
const replayBytes = readFileSync(recorded);
// A long one: the menu given 18,000 letters that do nothing there, in 1,500 bursts, which no
// compression packs into a link.
const long = join(folder, 'long.replay');
let seed = 7;
const random = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return Math.floor(seed / 2147483648 * n); };
const bursts = Array.from({ length: 1500 }, () =>
  `type ${Array.from({ length: 12 }, () => 'abcdefghijklmnopqrstuvwxyz'[random(26)]).join('')}\nwait +0.0${1 + random(9)}`);
check(harness(['--record', long], `wait 0.5\nkey a\nwait +0.3\n${bursts.join('\n')}\nend\n`).status === 0, 'the harness records a long replay');
// The replay's length, from the harness's answer at its end.
const recordedCs = Math.round(JSON.parse(harness(['--replay', recorded], 'wait 100000\nend\n').stdout.split('\n')[0]).time * 100);

const state = (page) => page.evaluate(() => ({
  watching: window.flightsim.watching(), running: window.flightsim.running(), scene: window.flightsim.scene(),
  pictures: window.flightsim.picturesShown(), status: document.getElementById('status').textContent,
  note: document.getElementById('replay-note').textContent,
  playYourself: !document.getElementById('play-yourself').hidden, focused: document.activeElement?.id,
}));
// Drops a file of these bytes on the page, as a file dragged from the desktop.
const drop = (page, name, bytes) => page.evaluate((fileName, data) => {
  const transfer = new DataTransfer();
  transfer.items.add(new File([new Uint8Array(data)], fileName));
  document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
}, name, Array.from(bytes));

const server = await serve(site);
const browser = await launch();
try {
  await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport({ width: 1280, height: 720 });
  // Downloads land in the scratch folder under the page's own names.
  const downloads = await captureDownloads(browser, folder);
  await page.goto(server.url);
  check(await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000), 'the title is drawn');
  await page.keyboard.press('a');
  check(await until(async () => (await state(page)).scene === 'menu', 8000), 'the game reaches the menu');

  // Bad files, dropped on the page during a game: each told by its name and what is wrong; the
  // game goes on.
  const damaged = Buffer.from(replayBytes);
  damaged[damaged.length - 8] ^= 0x55;  // inside the last block, whose checksum then fails
  const badFiles = [
    { name: 'notes.txt', bytes: Buffer.from('shopping: eggs, milk\n'), says: /^notes\.txt: not a replay/ },
    { name: 'later.replay', bytes: Buffer.from('flightsim replay 99\nb\x00'), says: /^later\.replay: made by a later version/ },
    { name: 'damaged.replay', bytes: damaged, says: /^damaged\.replay: damaged/ },
    { name: 'empty.replay', bytes: Buffer.alloc(0), says: /^empty\.replay: not a replay/ },
  ];
  for (const bad of badFiles) {
    await drop(page, bad.name, bad.bytes);
    const told = await until(async () => { const now = await state(page); return bad.says.test(now.note) && now; }, 3000);
    check(told, `${bad.name}: told (${JSON.stringify((await state(page)).note)})`);
    const now = await state(page);
    check(now.running && !now.watching && now.scene === 'menu', `${bad.name}: nothing is played, the game goes on: ${JSON.stringify(now)}`);
  }

  // The good file, chosen with the Watch a replay button.
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-replay')]);
  await chooser.accept([recorded]);
  check(await until(async () => (await state(page)).watching, 5000), 'the chosen file is watched');
  const startedAt = Date.now();
  check(await until(async () => (await state(page)).scene === 'mission', 5000), 'the replay reaches its mission');
  // The game's keys do nothing in a replay: 3 (exit on the menu), x (the quit question), arrows.
  for (const key of ['3', 'x', 'ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
  check(!(await page.evaluate(() => window.flightsim.typing())), 'x asks nothing in a replay');
  // p pauses the replay: no pictures until p again.
  await page.keyboard.press('p');
  await sleep(300);
  const pausedAt = (await state(page)).pictures;
  await sleep(700);
  const whilePaused = await state(page);
  check(whilePaused.pictures === pausedAt && /Replay paused/.test(whilePaused.status),
    `p pauses the replay: ${whilePaused.pictures - pausedAt} pictures, status ${whilePaused.status}`);
  await page.keyboard.press('p');
  const ended = await until(async () => { const now = await state(page); return !now.running && now; }, 10000);
  const watchedFor = (Date.now() - startedAt) / 1000;
  check(ended && /^\(replay ended\)$/.test(ended.status), `the replay ends, said: ${JSON.stringify(ended)}`);
  // 3.2 s recorded, less the moments before the mission, plus the 1 s paused.
  check(watchedFor > 2.5 && watchedFor < 7, `at the recorded pace: ${watchedFor.toFixed(1)} s`);
  const last = difference(await page.evaluate(() => window.flightsim.lastPicture()), harnessEnd);
  check(last.count === 0, `the last picture is the harness's at the replay's end (${last.count} pixels differ, first ${last.first})`);
  check(ended.playYourself && ended.focused === 'play-yourself', `Play it yourself is offered: ${JSON.stringify(ended)}`);
  const endedViolations = await axeViolations(page);
  check(endedViolations.length === 0, `axe finds nothing at the replay's end: ${endedViolations.join('; ')}`);

  // The watched replay as a GIF: each picture held as long as it was shown, in all as long as the
  // replay from its first picture (at its start) to its end, within 1/50 s.
  check(await page.evaluate(() => !document.getElementById('save-gif').hidden), 'Save as GIF is offered for the watched replay');
  await page.click('#save-gif');
  const gifDone = await until(() => downloads.length > 0 && downloads[0].done, 60000);
  check(gifDone && /^flightsim-\d{8}-\d{6}\.gif$/.test(downloads[0].name), `the GIF is downloaded: ${JSON.stringify(downloads[0])}`);
  if (gifDone) {
    const identify = spawnSync('identify', ['-format', '%w %h %T\n', join(folder, downloads[0].guid)], { encoding: 'utf8' });
    const frames = identify.stdout.split('\n').filter(Boolean).map((line) => line.split(' ').map(Number));
    check(identify.status === 0 && frames.length > 10, `ImageMagick reads the GIF: ${frames.length} pictures ${identify.stderr}`);
    check(frames.every(([w, h]) => w === 640 && h === 480), 'every picture is 640 x 480');
    const total = frames.reduce((sum, [, , delay]) => sum + delay, 0);
    check(Math.abs(total - recordedCs) <= 2, `the GIF lasts ${total} / 100 s, the replay ${recordedCs} / 100 s`);
    check(frames.every(([, , delay]) => delay >= 2), 'no picture shorter than 2 / 100 s');
  }

  // The replay as a link, copied by the button.
  await until(() => page.evaluate(() => !document.getElementById('copy-link').hidden), 3000);
  await page.click('#copy-link');
  const link = await until(() => page.evaluate(async () => {
    try { return (await navigator.clipboard.readText()) || document.getElementById('link-text').value; } catch { return document.getElementById('link-text').value; }
  }), 3000);
  check(/#replay=[A-Za-z0-9_-]+$/.test(link), `Copy link gives the page's address with the replay: ${link.slice(0, 80)}`);

  // Play it yourself: a fresh game, with the keys the player's again.
  await page.click('#play-yourself');
  check(await until(async () => { const now = await state(page); return now.running && !now.watching && now.scene === 'title'; }, 5000),
    'Play it yourself starts a fresh game');
  await page.keyboard.press('a');
  check(await until(async () => (await state(page)).scene === 'menu', 8000), 'the fresh game takes the keys');

  // The long replay, dropped on the page: watched, offered as a file and not as a link; Esc ends it.
  await drop(page, 'long.replay', readFileSync(long));
  check(await until(async () => (await state(page)).watching, 5000), 'the dropped file is watched');
  const watchingViolations = await axeViolations(page);
  check(watchingViolations.length === 0, `axe finds nothing while a replay plays: ${watchingViolations.join('; ')}`);
  const offeredAs = await until(() => page.evaluate(() => {
    const note = document.getElementById('link-note');
    return !note.hidden && { note: note.textContent, link: !document.getElementById('copy-link').hidden,
                             save: !document.getElementById('save-replay').hidden };
  }), 5000);
  check(offeredAs && /Too long for a link \(\d+ KB compressed; a link holds 16 KB\): save it as a file/.test(offeredAs.note) &&
        !offeredAs.link && offeredAs.save, `a long replay is offered as a file, saying why: ${JSON.stringify(offeredAs)}`);
  await page.keyboard.press('Escape');
  const stopped = await until(async () => { const now = await state(page); return !now.running && now; }, 5000);
  check(stopped && stopped.status === '(replay ended): stopped with Esc' && stopped.playYourself,
    `Esc ends the replay: ${JSON.stringify(stopped)}`);

  // Links opened in new pages: the replay plays to its end; a broken one plays nothing.
  const links = [
    { what: 'the copied link', url: link, plays: true },
    { what: 'a link cut short', url: link.slice(0, link.indexOf('#replay=') + 20), plays: false, says: /^the link: damaged/ },
    { what: 'a link with foreign characters', url: server.url + '#replay=%%%', plays: false, says: /^the link: damaged \(its replay is not base64url\)/ },
  ];
  for (const opened of links) {
    const other = await browser.newPage();
    other.on('pageerror', (error) => errors.push(`${opened.what}: ${error.message}`));
    await other.setViewport({ width: 1280, height: 720 });
    await other.goto(opened.url);
    if (opened.plays) {
      check(await until(() => other.evaluate(() => window.flightsim?.watching()), 10000), `${opened.what}: watched`);
      const first = await other.evaluate(() => window.flightsim.lastPicture());
      await sleep(1500);
      check(difference(await other.evaluate(() => window.flightsim.lastPicture()), first).count > 0, `${opened.what}: the pictures change`);
      const end = await until(async () => { const now = await state(other); return !now.running && now; }, 10000);
      check(end && end.status === '(replay ended)' && end.playYourself, `${opened.what}: the end is reached: ${JSON.stringify(end)}`);
    } else {
      const told = await until(async () => { const now = await state(other); return opened.says.test(now.note) && now; }, 5000);
      check(told, `${opened.what}: told (${JSON.stringify((await state(other)).note)})`);
      const now = await state(other);
      check(!now.running && now.pictures === 0 && now.playYourself, `${opened.what}: nothing is played: ${JSON.stringify(now)}`);
    }
    await other.close();
  }
  check(errors.length === 0, `no errors on the pages: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
  rmSync(folder, { recursive: true, force: true });
}
checks.finish();
