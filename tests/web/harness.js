// What every browser test needs: the build served on a free loopback port, Debian's Chromium
// driven by playwright-core, a phone's context, touches through the DevTools protocol, the
// console watched for errors and warnings, and screenshots under build/web-test/.
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '../..');
const SITE = process.env.BT_WEB_SITE || path.join(ROOT, 'build/web');
const SHOTS = process.env.BT_WEB_SHOTS || path.join(ROOT, 'build/web-test');
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

function findChromium() {
  if (process.env.BT_CHROMIUM) return process.env.BT_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, 'chromium');
    if (fs.existsSync(p)) return p;
  }
  throw new Error('chromium is not on PATH (tools/deps.sh installs it)');
}

// The build's own server (tools/web/serve.py) on a port the system picks.
async function serve() {
  const server = spawn('/usr/bin/python3', [path.join(ROOT, 'tools/web/serve.py'), '--port', '0', SITE],
                       { env: { ...process.env, BT_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /on (http:\/\/[^/]+\/)/.exec(out);
      if (m) resolve(m[1]);
    });
    server.on('exit', (code) => reject(new Error('the server stopped: ' + code)));
  });
  return { url, close: () => server.kill() };
}

async function launch() {
  // Audio may start before a gesture: whether the browser lets it otherwise depends on its
  // timing (its warning came and went with the machine's load), and the test of the gesture's
  // resume suspends the context itself.
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// A page of a fresh phone context, its console kept: `problems` collects errors and warnings
// (and uncaught exceptions), `lines` every console line.
async function openPhone(browser, options = {}) {
  const context = await browser.newContext({ ...PHONE, ...options });
  const page = await context.newPage();
  const watch = { lines: [], problems: [] };
  const follow = (p) => {
    p.on('console', (m) => {
      const text = m.text();
      watch.lines.push(text);
      if (m.type() === 'error' || m.type() === 'warning') watch.problems.push(m.type() + ': ' + text);
    });
    p.on('pageerror', (e) => watch.problems.push('exception: ' + e.message));
  };
  follow(page);
  return { context, page, watch, follow };
}

// Loads the game and waits for its first frame.
async function start(page, url, query = '') {
  await page.goto(url + (query ? '?' + query : ''));
  await waitFor(page, () => window.bubbletrackPage && window.bubbletrackPage.firstFrameMs > 0, 60000);
}

async function waitFor(page, fn, timeout = 60000, arg = undefined) {
  await page.waitForFunction(fn, arg, { timeout, polling: 50 });
}

async function frames(page) {
  return page.evaluate(() => window.bubbletrack.summary().frames);
}

// Waits until the game has stepped `n` more frames.
async function stepFrames(page, n, timeout = 60000) {
  const target = (await frames(page)) + n;
  await waitFor(page, (t) => window.bubbletrack.summary().frames >= t, timeout, target);
}

// Touches in CSS pixels of the page, through the DevTools protocol as a phone's screen sends them.
async function touchSession(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    async tap(x, y) {
      await send('touchStart', [{ x, y, id: 1 }]);
      await send('touchEnd', []);
    },
    // A finger down at `from`, moved in `steps` to `to` a frame or so apart, and lifted there.
    async drag(from, to, steps = 8) {
      await send('touchStart', [{ x: from.x, y: from.y, id: 1 }]);
      for (let i = 1; i <= steps; ++i) {
        const t = i / steps;
        await send('touchMove', [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 }]);
        await stepFrames(page, 1);
      }
      await send('touchEnd', []);
    },
  };
}

// Saves build/web-test/NAME.png and returns the PNG.
async function screenshot(page, name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  return page.screenshot({ path: path.join(SHOTS, name + '.png') });
}

// Counts the pixels of a screenshot's outer columns (`width` pixels on each side, top to
// bottom) that `isTrack(r, g, b)` (source text of a function) picks, decoding the PNG in the
// page itself.
async function edgePixels(page, png, width, isTrack) {
  return page.evaluate(async ({ data, width, isTrack }) => {
    const test = new Function('r', 'g', 'b', 'return (' + isTrack + ')(r, g, b);');
    const blob = await (await fetch('data:image/png;base64,' + data)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d', { willReadFrequently: true });  // read back twice
    g.drawImage(bitmap, 0, 0);
    const count = (x0) => {
      const px = g.getImageData(x0, 0, width, bitmap.height).data;
      let n = 0;
      for (let i = 0; i < px.length; i += 4) if (test(px[i], px[i + 1], px[i + 2])) ++n;
      return n;
    };
    return { left: count(0), right: count(bitmap.width - width) };
  }, { data: png.toString('base64'), width, isTrack: isTrack.toString() });
}

// The summary lines a page printed (one per level end).
function summaries(watch) {
  return watch.lines.filter((l) => /^\{"level":/.test(l));
}

// The native program's summary line for the same run (headless, as fast as it goes).
function nativeSummary(args) {
  const program = process.env.BT_NATIVE || path.join(ROOT, 'build/web-host/app/bubbletrack');
  const dataDir = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'bt-native-'));
  try {
    const out = execFileSync(program, ['--headless', '--data-dir', dataDir, ...args],
                             { env: { ...process.env, BT_CONTENT_DIR: path.join(ROOT, 'content') },
                               stdio: ['ignore', 'pipe', 'ignore'] });
    return out.toString().trim().split('\n').pop();
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

module.exports = { PHONE, serve, launch, openPhone, start, waitFor, frames, stepFrames, touchSession,
                   screenshot, edgePixels, summaries, nativeSummary, SHOTS };
