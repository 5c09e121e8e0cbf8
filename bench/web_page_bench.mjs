// The page's budgets: the wasm's size, the data pack's gzipped size, and the time from opening the
// page to its first menu frame in headless Chromium on software GL (SwiftShader), each load on a
// fresh profile, at a desktop window and at a phone lying down.
//   make web && (cd web/test && npm ci) && node bench/web_page_bench.mjs [BUILD_FOLDER] [RUNS]
import { readFileSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { defineProbes, launch, repo, serve } from '../web/test/browser.mjs';

const build = resolve(process.argv[2] || join(repo, 'build-web'));
const runs = Number(process.argv[3] || 5);
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const gz = (file) => gzipSync(readFileSync(join(build, file)), { level: 9 }).length;

const wasm = statSync(join(build, 'index.wasm')).size;
console.log(`index.wasm ${mb(wasm)} (budget 3 MB), ${mb(gz('index.wasm'))} gzipped`);
console.log(`index.data ${mb(statSync(join(build, 'index.data')).size)}, ${mb(gz('index.data'))} gzipped (budget 1 MB)`);
console.log(`index.js ${mb(statSync(join(build, 'index.js')).size)}, ${mb(gz('index.js'))} gzipped`);

// Checked on every animation frame from the page's start: the first frame in which the menu's
// START or the daily gift over it can be tapped.
function markFirstMenuFrame() {
  const look = () => {
    const p = window.tdProbe;
    if (p && (p.button('StartButton') || p.button('ButtonGetDailyGift'))) {
      window.tdFirstMenuFrame = performance.now();
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

const { server, url } = await serve(build);
const browser = await launch();
try {
  for (const shape of [{ name: 'desktop 1280x720', viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 },
                       { name: 'phone 844x390 at ratio 3', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }]) {
    const times = [];
    for (let i = 0; i < runs; ++i) {
      const context = await browser.newContext(shape);
      await context.addInitScript(defineProbes);
      await context.addInitScript(markFirstMenuFrame);
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => window.tdFirstMenuFrame, null, { timeout: 120000, polling: 100 });
      times.push(await page.evaluate(() => window.tdFirstMenuFrame) / 1000);
      await context.close();
    }
    times.sort((a, b) => a - b);
    // The machine is shared: the load average says how far a figure can be trusted.
    console.log(`first menu frame, ${shape.name}: median ${times[times.length >> 1].toFixed(2)} s ` +
                `(${times.map((t) => t.toFixed(2)).join(', ')}; budget 5 s; load average ${loadavg()[0].toFixed(1)})`);
  }
} finally {
  await browser.close();
  server.kill();
}
