// Replays of the browser edition: a game played by keys in headless Chromium, saved with the
// page's "Save replay" button (the download captured), then watched by the native harness
// (`flightsim --headless --replay`): where the recording stopped, the harness's scene, screen text
// and picture are the page's at the moment of saving. Saved in a mission (paused, so the page's
// report has caught up) and again from the end page after the farewell.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Checks, launch, options, serve, sleep, until, captureDownloads } from './browser.mjs';
import { difference, readPalettePng } from './reference.mjs';

const { site, flightsim } = options();
const checks = new Checks('web.replay');
const check = checks.check.bind(checks);
const folder = mkdtempSync(join(tmpdir(), 'flightsim-replay-'));

// The harness watching `file` to its end: its answers by command, its exit status and the picture.
function watched(file) {
  const picture = join(folder, 'end.png');
  rmSync(picture, { force: true });
  const run = spawnSync(flightsim, ['--headless', '--replay', file], {
    input: `wait 100000\nstate\ntext\nscreenshot ${picture}\nend\n`, encoding: 'utf8', timeout: 120000,
  });
  const answers = run.stdout.split('\n').filter(Boolean).map((line) => JSON.parse(line));
  let png = '';
  try { png = readPalettePng(picture); } catch { /* no picture: the run ended first */ }
  return { status: run.status, stderr: run.stderr, answers, picture: png };
}
const rowsOf = (text) => text.split('\n').slice(0, -1);
const trimmed = (rows) => rows.map((row) => row.replace(/[\s\0]+$/, ''));

const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport({ width: 1280, height: 720 });
  // Downloads land in the scratch folder under the page's own names.
  const downloads = await captureDownloads(browser, folder);
  // Saves the replay with the page's button; returns its file and what the page showed then.
  const save = async (what) => {
    const before = downloads.length;
    const atSave = await page.evaluate(() => {
      document.getElementById('save-replay').click();
      return { scene: window.flightsim.scene(), text: window.flightsim.screenText(), picture: window.flightsim.shownAttributes() };
    });
    const done = await until(() => downloads.length > before && downloads[before].done, 10000);
    check(done, `${what}: the replay is downloaded`);
    const download = downloads[before];
    check(/^flightsim-\d{8}-\d{6}\.replay$/.test(download?.name), `${what}: the file's name: ${download?.name}`);
    return { file: join(folder, download.guid), ...atSave };
  };
  const scene = () => page.evaluate(() => window.flightsim.scene());
  const saveShown = () => page.evaluate(() => !document.getElementById('save-replay').hidden);

  await page.goto(server.url);
  check(await until(() => page.evaluate(() => window.flightsim?.picturesShown() > 5), 10000), 'the title is drawn');
  check(!(await saveShown()), 'no Save replay on the title');
  await page.keyboard.press('a');
  check(await until(async () => (await scene()) === 'menu', 8000), 'a key leaves the title');
  check(await saveShown(), 'Save replay once the title has passed');
  check(await until(() => page.evaluate(() => !document.getElementById('copy-link').hidden), 3000),
    'Copy link too, as the replay is short');
  const label = await page.evaluate(() => {
    const button = document.getElementById('save-replay');
    return { text: button.textContent, group: button.closest('[role=group]')?.getAttribute('aria-label') };
  });
  check(label.text === 'Save replay' && label.group === 'Replays', `the button says what it does: ${JSON.stringify(label)}`);

  // A mission with a few keys, then its pause (p), which holds the screen still.
  await page.keyboard.press('1');
  check(await until(async () => (await scene()) === 'mission', 5000), '1 starts a mission');
  for (const key of ['ArrowLeft', 'Space', 'ArrowUp', 'ArrowRight', 'Space', 'l']) {
    await page.keyboard.press(key);
    await sleep(250);
  }
  await page.keyboard.press('p');
  await sleep(800);
  const cases = [];
  cases.push({ what: 'in a paused mission', ...(await save('in a paused mission')), ends: 'the recording stopped' });
  await page.keyboard.press('Space');  // the pause ends at a key
  await sleep(300);

  // On to the farewell and the end page, where the whole game's replay is offered.
  await page.keyboard.press('x');
  check(await until(() => page.evaluate(() => window.flightsim.typing()), 5000), 'x asks the quit question');
  await page.keyboard.press('y');
  await page.keyboard.press('Enter');
  check(await until(async () => (await scene()) === 'menu', 5000), 'back to the menu');
  await page.keyboard.press('3');
  check(await until(async () => (await scene()) === 'farewell' && await page.evaluate(() => window.flightsim.typing()), 8000), 'the farewell');
  await page.keyboard.press('Enter');
  check(await until(() => page.evaluate(() => !document.getElementById('ended').hidden), 5000), 'the end page');
  check(await page.evaluate(() => {
    const button = document.getElementById('save-replay');
    return !button.hidden && document.getElementById('ended').contains(button);
  }), 'the end page offers Save replay');
  cases.push({ what: 'from the end page', ...(await save('from the end page')), ends: 'the game ended' });

  for (const saved of cases) {
    const bytes = readFileSync(saved.file);
    check(bytes.subarray(0, 17).toString('latin1') === 'flightsim replay ', `${saved.what}: the file begins as a replay`);
    check(bytes.includes('browser'), `${saved.what}: the header names the browser edition`);
    const run = watched(saved.file);
    check(run.status === 0, `${saved.what}: the harness plays the replay whole (status ${run.status}: ${run.stderr.trim()})`);
    const waited = run.answers[0] ?? {};
    if (saved.ends === 'the game ended') {
      // The farewell's Enter replayed: the game ends itself, as it did in the page.
      check(waited.exit === 0 && run.answers.length === 1,
        `${saved.what}: the replay ends with the game's own end: ${JSON.stringify(run.answers)}`);
      continue;
    }
    check(waited.replayEnded === true, `${saved.what}: the wait reaches the replay's end: ${JSON.stringify(waited)}`);
    const [, state, text] = run.answers;
    check(state?.scene === saved.scene, `${saved.what}: the scene ${state?.scene}, the page's ${saved.scene}`);
    const harnessRows = trimmed(text?.rows ?? []), pageRows = trimmed(rowsOf(saved.text));
    check(harnessRows.length === pageRows.length && harnessRows.every((row, i) => row === pageRows[i]),
      `${saved.what}: the screen's text rows as the page was told them:\n${harnessRows.join('\n')}\n--- the page:\n${pageRows.join('\n')}`);
    const left = difference(saved.picture, run.picture);
    check(left.count === 0, `${saved.what}: the harness's picture is the page's (${left.count} pixels differ, first ${left.first})`);
  }
  check(errors.length === 0, `no errors on the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
  if (!process.env.KEEP_REPLAYS) rmSync(folder, { recursive: true, force: true });
  else console.log("kept in", folder);
}
checks.finish();
