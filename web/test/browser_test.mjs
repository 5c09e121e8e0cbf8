// The page played in a real browser, by touch: headless Chromium (the one on PATH, or $CHROMIUM)
// opens the served page, waits for the menu, checks the picture, claims the daily gift with a
// tap, starts a match with a tap on START, steers with a finger for ten seconds, reloads, and
// checks the claim and the gold came back from the browser's storage. A second tab is told its
// progress is not saved, a lost focus pauses the match, and a torn save gives way to the last
// good copy.
//   node web/test/browser_test.mjs [BUILD_FOLDER]     (default build-web)
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { defineProbes, launch, repo, serve } from './browser.mjs';

const build = resolve(process.argv[2] || join(repo, 'build-web'));
const out = join(build, 'browser-test');
mkdirSync(out, { recursive: true });

function fail(message) {
  console.error(`browser test: FAILED: ${message}`);
  process.exitCode = 1;
  throw new Error(message);
}
function check(ok, message) {
  if (!ok) fail(message);
  console.log(`browser test: ok: ${message}`);
}

// Polls `probe` in the page until it answers something truthy.
async function waitFor(page, what, probe, arg, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const answer = await page.evaluate(probe, arg).catch(() => null);
    if (answer) return answer;
    if (Date.now() > until) fail(`${what} did not happen within ${seconds} s`);
    await page.waitForTimeout(200);
  }
}

const button = (name) => window.tdProbe.button(name);
const prefInt = (key) => window.tdProbe.prefInt(key);

// Distinct colours and the commonest colour's share, read back from the screenshot itself.
async function pictureStats(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < px.length; i += 4 * 7) {
      const key = (px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | px[i + 2] >> 3;
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    let most = 0;
    for (const n of counts.values()) most = Math.max(most, n);
    return { width: img.width, height: img.height, colours: counts.size, commonest: most / (px.length / 28) };
  }, png.toString('base64'));
}

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1 })) });
}

// A finger's tap: down, held as briefly as a player's (a quarter of a second), up.
async function tap(page, cdp, at) {
  await touch(cdp, 'touchStart', [at]);
  await page.waitForTimeout(250);
  await touch(cdp, 'touchEnd', []);
}

async function main() {
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data'])
    if (!existsSync(join(build, f))) fail(`${join(build, f)} is missing: run make web`);
  const { server, url } = await serve(build);
  const browser = await launch();
  try {
    // A phone lying down, its screen touched, at a device-pixel ratio of 2.
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
    await context.addInitScript(defineProbes);
    const page = await context.newPage();
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('page error: ' + e.message));
    await page.goto(url);
    check(await page.evaluate(() => window.crossOriginIsolated), 'the page is cross-origin isolated');

    // A new profile opens on the daily gift over the menu.
    await waitFor(page, 'the menu with the daily gift', button, 'ButtonGetDailyGift', 90);
    await page.waitForTimeout(1000);
    const shot = await page.screenshot({ path: join(out, 'menu.png') });
    const stats = await pictureStats(page, shot);
    check(stats.width === 844 * 2 && stats.height === 390 * 2, `the picture fills the window at full resolution (${stats.width}x${stats.height})`);
    check(stats.colours > 200 && stats.commonest < 0.6, `the menu is a real picture (${stats.colours} colours, commonest ${(stats.commonest * 100).toFixed(0)} %)`);
    check((await page.evaluate(() => window.tdProbe.savingProblem())) === '', 'the first tab saves');

    // Turned upright and back: the picture follows the window, at full resolution.
    const canvasIs = (size) => { const c = document.getElementById('canvas'); return c.width === size[0] && c.height === size[1]; };
    await page.setViewportSize({ width: 390, height: 844 });
    await waitFor(page, 'the upright canvas', canvasIs, [390 * 2, 844 * 2], 20);
    await page.waitForTimeout(1000);
    const upright = await pictureStats(page, await page.screenshot({ path: join(out, 'menu-upright.png') }));
    check(upright.colours > 200 && upright.commonest < 0.6, `the menu stood up (${upright.width}x${upright.height}, ${upright.colours} colours)`);
    await page.setViewportSize({ width: 844, height: 390 });
    await waitFor(page, 'the lying canvas', canvasIs, [844 * 2, 390 * 2], 20);

    const cdp = await context.newCDPSession(page);
    const claim = await waitFor(page, 'the daily gift after the turn', button, 'ButtonGetDailyGift', 20);
    const goldBefore = await page.evaluate(prefInt, 'Gold');
    await tap(page, cdp, claim);
    const claims = await waitFor(page, 'the gift claim', (k) => window.tdProbe.prefInt(k) > 0 && window.tdProbe.prefInt(k), 'GetDailyGiftNum', 20);
    const goldAfter = await page.evaluate(prefInt, 'Gold');
    check(claims === 1, 'a tap claimed the daily gift');
    check(await page.evaluate(() => window.tdAudioContexts.some((c) => c.state === 'running')), 'the sound started with the first tap');
    // The claim reaches the browser's storage, not just the page's memory.
    await waitFor(page, 'the stored claim', () => /"GetDailyGiftNum": 1\b/.test(window.tdProbe.stored() || ''), null, 20);

    // A second tab of the same page plays without saving, and says so.
    const second = await context.newPage();
    await second.goto(url);
    const problem = await waitFor(second, 'the second tab', () => window.tdProbe.savingProblem(), null, 90);
    check(/will not be saved/.test(problem), `a second tab is told: "${problem}"`);
    await second.close();

    // START, by a tap, once the gift's reveal has gone.
    const start = await waitFor(page, 'the START button', button, 'StartButton', 30);
    await tap(page, cdp, start);
    check(!!(await waitFor(page, 'the match to load', (n) => !window.tdProbe.button(n), 'StartButton', 60)), 'a tap on START left the menu');
    await page.waitForTimeout(5000);  // loading and the countdown
    await page.screenshot({ path: join(out, 'match-start.png') });

    // Ten seconds of steering: a finger down on the lower left, circling there.
    const centre = { x: 130, y: 300 };
    await touch(cdp, 'touchStart', [centre]);
    const began = Date.now();
    const steering = [];
    while (Date.now() - began < 10000) {
      const t = (Date.now() - began) / 1000;
      await touch(cdp, 'touchMove', [{ x: centre.x + 60 * Math.cos(t * 1.5), y: centre.y + 40 * Math.sin(t * 1.5) }]);
      await page.waitForTimeout(50);
      if (steering.length < t) steering.push(await page.evaluate(() => window.tdProbe.steer()));
    }
    await touch(cdp, 'touchEnd', []);
    // The finger circled: the joystick steered hard, to the left and to the right.
    const strongest = Math.max(...steering.map((v) => Math.hypot(v.x, v.y)));
    check(strongest > 0.5 && steering.some((v) => v.x > 0.3) && steering.some((v) => v.x < -0.3),
          `the finger steered the car (strongest ${strongest.toFixed(2)}, ${steering.length} samples)`);
    // A few frames after the finger lifts (a loaded machine draws a match at a few frames a second).
    const idle = await waitFor(page, 'the steering to let go', () => {
      const v = window.tdProbe.steer();
      return v && Math.hypot(v.x, v.y) < 0.05 ? v : null;
    }, null, 10);
    check(Math.hypot(idle.x, idle.y) < 0.05, 'the steering let go with the finger');
    const matchShot = await page.screenshot({ path: join(out, 'match.png') });
    const matchStats = await pictureStats(page, matchShot);
    check(matchStats.colours > 200, `the match is a real picture (${matchStats.colours} colours)`);

    // Looking away (the tab loses focus) pauses the running match.
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    check(!!(await waitFor(page, 'the pause after a lost focus', button, 'ButtonResume', 20)), 'a lost focus paused the match');

    await page.reload();
    await waitFor(page, 'the menu after the reload', button, 'StartButton', 90);
    check((await page.evaluate(prefInt, 'GetDailyGiftNum')) === 1, 'the claimed gift came back after the reload');
    check((await page.evaluate(prefInt, 'Gold')) === goldAfter, `the gold came back after the reload (${goldBefore} before the gift, ${goldAfter} after)`);
    check(!(await page.evaluate(button, 'ButtonGetDailyGift')), 'the daily gift does not offer itself again');

    // A save torn outside the game (here: text that is no JSON) is set aside and the last good
    // copy loaded, as on the desktop.
    await page.evaluate(() => new Promise((done) => {
      const FS = window.Module.FS;
      FS.writeFile('/save/prefs.json', '{"Gold": 12, torn');
      FS.syncfs(false, done);
    }));
    await page.reload();
    await waitFor(page, 'the menu after a torn save', button, 'StartButton', 90);
    check((await page.evaluate(prefInt, 'GetDailyGiftNum')) === 1 && (await page.evaluate(prefInt, 'Gold')) === goldAfter,
          'a torn save gave way to the last good copy');
    writeFileSync(join(out, 'console.log'), log.join('\n') + '\n');
  } finally {
    await browser.close();
    server.kill();
  }
}

main().then(
  () => console.log(process.exitCode ? 'browser test: FAILED' : 'browser test: passed'),
  (e) => {
    console.error(`browser test: FAILED: ${e.message}`);
    process.exit(1);
  });
