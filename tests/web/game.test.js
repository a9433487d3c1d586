// The browser version in headless Chromium as a phone (390 x 844 CSS pixels at 3 device
// pixels each, touch): start-up, touches, a whole level against the native program, saved
// progress, the offline copy, sound, rotation, and the field on the screen.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

let server;
let browser;

before(async () => {
  server = await h.serve();
  browser = await h.launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// A fresh phone with the game started; closes it after `body`, which must leave no console
// error or warning behind.
async function onPhone(query, body) {
  const phone = await h.openPhone(browser);
  try {
    await h.start(phone.page, server.url, query);
    await body(phone);
    assert.deepEqual(phone.watch.problems, [], 'console errors or warnings');
  } finally {
    await phone.context.close();
  }
}

const screen = (page) => page.evaluate(() => window.bubbletrack.screen());
const summary = (page) => page.evaluate(() => window.bubbletrack.summary());
const waitScreen = (page, name, timeout) =>
  h.waitFor(page, (n) => window.bubbletrack.screen() === n, timeout, name);

test('the first frame shows on the whole screen with no console error or warning', async () => {
  await onPhone('fixed', async ({ page }) => {
    await h.stepFrames(page, 20);
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [1170, 2532]);
    assert.equal(await page.evaluate(() => document.getElementById('status').hidden), true);
    await h.screenshot(page, 'first-frame');
  });
});

test('a tap dismisses the level\'s first panel, and a drag and release fires a shot', async () => {
  await onPhone('fixed&level=1', async ({ page }) => {
    const touch = await h.touchSession(page);
    await waitScreen(page, 'preLevel');
    await h.screenshot(page, 'pre-level');
    await touch.tap(195, 422);
    await waitScreen(page, 'none');
    await h.stepFrames(page, 45);  // play starts half a second after the panel goes
    assert.equal((await summary(page)).shots, 0);
    await touch.drag({ x: 195, y: 560 }, { x: 140, y: 330 });
    await h.waitFor(page, () => window.bubbletrack.summary().shots >= 1);
    await h.screenshot(page, 'after-shot');
  });
});

test('with fixed steps the bot plays a level to the same end as the native program', async () => {
  await onPhone('fixed&autoplay&level=1&seed=3', async ({ page, watch }) => {
    await h.waitFor(page, () => /^(won|lost)$/.test(window.bubbletrack.summary().result), 600000);
    await h.waitFor(page, () => ['win', 'lose'].includes(window.bubbletrack.screen()), 60000);
    await h.screenshot(page, 'level-end');
    const lines = h.summaries(watch);
    assert.ok(lines.length >= 1, 'no summary line on the console at the level\'s end');
    const web = JSON.parse(lines[0]);
    const native = h.nativeSummary(['--autoplay', '--screen', '1170x2532', '--level', '1', '--seed', '3',
                                    '--frames', String(web.frames)]);
    assert.equal(lines[0], native);
  });
});

test('after a reload the saved level is kept', async () => {
  const phone = await h.openPhone(browser);
  const { page, watch } = phone;
  try {
    await h.start(page, server.url, 'fixed');
    await waitScreen(page, 'preLevel');
    assert.equal((await summary(page)).level, 1);
    await page.keyboard.press('N');  // the debug key: the level counts as completed
    await h.waitFor(page, () => window.bubbletrack.summary().level === 2);
    await h.waitFor(page, () => !window.bubbletrack.storageBusy());
    await page.reload();
    await h.waitFor(page, () => window.bubbletrackPage && window.bubbletrackPage.firstFrameMs > 0);
    await waitScreen(page, 'preLevel');
    assert.equal((await summary(page)).level, 2);
    assert.deepEqual(watch.problems, []);
  } finally {
    await phone.context.close();
  }
});

test('offline after the first visit, a reload still starts the game', async () => {
  const phone = await h.openPhone(browser);
  const { context, page, watch } = phone;
  try {
    await h.start(page, server.url, 'fixed');
    await h.waitFor(page, () => navigator.serviceWorker.controller !== null);
    await context.setOffline(true);
    await page.reload();
    await h.waitFor(page, () => window.bubbletrackPage && window.bubbletrackPage.firstFrameMs > 0);
    await h.stepFrames(page, 10);
    await waitScreen(page, 'preLevel');
    await h.screenshot(page, 'offline');
    assert.deepEqual(watch.problems, []);
  } finally {
    await context.close();
  }
});

test('the first touch resumes a suspended audio context', async () => {
  await onPhone('fixed', async ({ page }) => {
    await h.stepFrames(page, 5);
    const state = await page.evaluate(async () => {
      const ctx = window.bubbletrack.audioContext();
      await ctx.suspend();
      return ctx.state;
    });
    assert.equal(state, 'suspended');
    const touch = await h.touchSession(page);
    await touch.tap(195, 700);
    await h.waitFor(page, () => window.bubbletrack.audioState() === 'running', 10000);
  });
});

test('turning the phone to landscape and back keeps the game drawing', async () => {
  await onPhone('fixed&level=1', async ({ page }) => {
    await waitScreen(page, 'preLevel');
    await page.setViewportSize({ width: 844, height: 390 });
    await h.stepFrames(page, 10);
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [2532, 1170]);
    await h.screenshot(page, 'landscape');
    await page.setViewportSize({ width: 390, height: 844 });
    await h.stepFrames(page, 10);
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [1170, 2532]);
    await h.screenshot(page, 'portrait-again');
  });
});

// The side of the screen a level's track comes in from: it starts just off the screen there
// (under the tunnel mouth), so only the other side must be clear.
function entrySide(level) {
  const content = path.join(__dirname, '../../content');
  const file = path.join(content, 'levels', 'level' + String(level).padStart(2, '0') + '.json');
  const track = JSON.parse(fs.readFileSync(file, 'utf8')).track;
  const start = JSON.parse(fs.readFileSync(path.join(content, 'tracks', track + '.json'), 'utf8')).bezier[0];
  return start[0] < 0 ? 'left' : 'right';
}

// The track is drawn light grey on a dark backdrop; where it meets the screen's side edge
// (other than where it comes in), the field is cut off.
test('the phone shows the whole field: no track at the screen\'s side edge', async () => {
  const lightGrey = (r, g, b) => Math.min(r, g, b) > 150 && Math.max(r, g, b) - Math.min(r, g, b) < 40;
  for (const level of [1, 3]) {
    await onPhone('fixed&level=' + level, async ({ page }) => {
      const touch = await h.touchSession(page);
      await waitScreen(page, 'preLevel');
      await touch.tap(195, 422);
      await waitScreen(page, 'none');
      await h.stepFrames(page, 5);
      const png = await h.screenshot(page, 'field-level' + level);
      const edges = await h.edgePixels(page, png, 3, lightGrey);
      const side = entrySide(level) === 'left' ? 'right' : 'left';
      assert.equal(edges[side], 0, 'track pixels in the outer 3 columns on the ' + side + ' of level ' + level);
    });
  }
});

test('a browser without what the game needs gets a message instead of a blank canvas', async () => {
  const cases = [
    { lacks: 'WebAssembly', script: () => { delete window.WebAssembly; } },
    { lacks: 'WebGL', script: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl' ? null : get.call(this, kind, ...rest);
      };
    } },
  ];
  for (const c of cases) {
    const phone = await h.openPhone(browser);
    try {
      await phone.page.addInitScript(c.script);
      await phone.page.goto(server.url);
      const text = await phone.page.locator('#message').textContent();
      assert.match(text, new RegExp('needs a browser with ' + c.lacks), c.lacks);
      assert.equal(await phone.page.locator('#status').isVisible(), true);
      assert.equal(await phone.page.evaluate(() => typeof window.bubbletrack), 'undefined');
    } finally {
      await phone.context.close();
    }
  }
});

test('the manifest names icons that are there, at the sizes it says', async () => {
  await onPhone('fixed', async ({ page }) => {
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      const out = [];
      for (const icon of manifest.icons) {
        const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
        out.push({ sizes: icon.sizes, drawn: bitmap.width + 'x' + bitmap.height, purpose: icon.purpose });
      }
      return { name: manifest.name, display: manifest.display, icons: out };
    });
    assert.equal(icons.name, 'Bubbletrack');
    assert.ok(icons.icons.some((i) => i.purpose === 'maskable'));
    for (const icon of icons.icons) assert.equal(icon.drawn, icon.sizes);
  });
});

// Headless Chromium has no vibrator: the page's navigator.vibrate is replaced by one that
// keeps what it was asked, and the game's own path (a lost level vibrates) is followed to it.
test('a lost level vibrates the phone once it has had a tap', async () => {
  const phone = await h.openPhone(browser);
  const { page, watch } = phone;
  try {
    await page.addInitScript(() => {
      window.vibrations = [];
      navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
    });
    await h.start(page, server.url, 'fixed&level=1');
    await waitScreen(page, 'preLevel');
    const touch = await h.touchSession(page);
    await touch.tap(195, 422);
    await waitScreen(page, 'none');
    await page.keyboard.press('L');  // the debug key: the level is lost
    await waitScreen(page, 'lose');
    assert.deepEqual(await page.evaluate(() => window.vibrations), [50]);
    assert.deepEqual(watch.problems, []);
  } finally {
    await phone.context.close();
  }
});

// Headless Chromium keeps every page visible, so the page's visibility is set as a browser
// sets it when the phone switches apps: document.hidden, then a visibilitychange event.
test('the game stands still while the page is hidden and goes on when it is shown', async () => {
  const setHidden = (page, hidden) => page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                          get: () => (value ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await onPhone('fixed&level=1', async ({ page }) => {
    const touch = await h.touchSession(page);
    await waitScreen(page, 'preLevel');
    await touch.tap(195, 422);
    await waitScreen(page, 'none');
    await h.stepFrames(page, 40);  // the chain rolls
    await setHidden(page, true);
    await h.stepFrames(page, 2);
    const hiddenFirst = await page.screenshot();
    await h.stepFrames(page, 30);
    const hiddenLater = await page.screenshot();
    assert.ok(hiddenFirst.equals(hiddenLater), 'the picture moved while the page was hidden');
    await setHidden(page, false);
    await h.stepFrames(page, 30);
    assert.ok(!hiddenLater.equals(await page.screenshot()), 'the game did not go on once shown');
  });
});
