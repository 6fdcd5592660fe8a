// Lighthouse's accessibility audit of the page on a phone and on a desktop, in Debian's
// Chromium: every audit that applies passes (a score of 100).
import lighthouse from 'lighthouse';
import { Checks, launch, options, serve } from './browser.mjs';

const { site } = options();
const checks = new Checks('web.lighthouse');
const check = checks.check.bind(checks);

const server = await serve(site);
const browser = await launch();
try {
  const port = Number(new URL(browser.wsEndpoint()).port);
  for (const [name, settings] of [
    ['phone', { formFactor: 'mobile' }],
    ['desktop', { formFactor: 'desktop', screenEmulation: { mobile: false, width: 1350, height: 940, deviceScaleFactor: 1, disabled: false } }],
  ]) {
    const run = await lighthouse(server.url, { port, onlyCategories: ['accessibility'], logLevel: 'error', output: 'json', ...settings });
    const failing = Object.values(run.lhr.audits).filter((a) => a.score !== null && a.score < 1).map((a) => a.id);
    const score = run.lhr.categories.accessibility.score;
    check(score === 1 && failing.length === 0, `Lighthouse's accessibility on a ${name}: ${score * 100}, failing: ${failing.join(', ')}`);
  }
} finally {
  await browser.close();
  server.close();
}
checks.finish();
