// What the browser test and the page benchmark share: the system's Chromium through playwright-core,
// the page's own server on a free port, and the probes asked of the running game.
import { spawn, execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

// The page's server on a free port; resolves with it and its address.
export function serve(build) {
  return new Promise((resolveAddress, reject) => {
    const server = spawn(process.execPath, [join(repo, 'web', 'serve.mjs'), build, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', (text) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
      if (m) resolveAddress({ server, url: m[0] });
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
}

// Questions to the running game, defined in every page before it loads. null until it answers.
export function defineProbes() {
  const M = () => (window.Module && window.Module._td_probe_button && window.Module.calledRun ? window.Module : null);
  window.tdProbe = {
    // The named button's centre in CSS pixels, while a tap would reach it.
    button(name) {
      const m = M();
      if (!m) return null;
      const rect = m._malloc(16);
      const found = m.ccall('td_probe_button', 'number', ['string', 'number'], [name, rect]);
      const f = new Float32Array(m.HEAPU8.buffer, rect, 4).slice();
      m._free(rect);
      if (!found) return null;
      const ratio = window.devicePixelRatio || 1;
      return { x: (f[0] + f[2] / 2) / ratio, y: (f[1] + f[3] / 2) / ratio };
    },
    // The player's steering now, as a screen direction (x right, y up).
    steer() {
      const m = M();
      if (!m) return null;
      const at = m._malloc(8);
      m._td_probe_steer(at);
      const v = new Float32Array(m.HEAPU8.buffer, at, 2).slice();
      m._free(at);
      return { x: v[0], y: v[1] };
    },
    prefInt(key) {
      const m = M();
      return m ? m.ccall('td_probe_pref_int', 'number', ['string', 'number'], [key, -1]) : null;
    },
    savingProblem() {
      const m = M();
      if (!m) return null;
      const p = m._td_probe_saving_problem();
      const text = m.UTF8ToString(p);
      m._free(p);
      return text;
    },
    stored() {
      const m = M();
      try {
        return m ? new TextDecoder().decode(m.FS.readFile('/save/prefs.json')) : null;
      } catch {
        return null;
      }
    },
  };
}

// Headless Chromium with software GL (SwiftShader), on a closed network.
export function launch() {
  const root = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium refuses its sandbox only as root.
    chromiumSandbox: !root,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic'],
  });
}
