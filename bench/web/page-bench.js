// The browser version's start-up and drawing, measured in headless Chromium as a phone on
// loopback: bytes a cold start transfers (as sent, gzipped), the time from navigation to the
// first frame, and the time per frame at 1170x2532 while a level plays.
//
//   NODE_PATH=build/web-test/node/node_modules node bench/web/page-bench.js [RUNS]
'use strict';
const h = require('../../tests/web/harness');

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function coldStart(browser, url) {
  const { context, page } = await h.openPhone(browser);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await h.start(page, url, '');
  const firstFrameMs = await page.evaluate(() => window.bubbletrackPage.firstFrameMs);
  await page.waitForTimeout(500);  // the service worker's own fetches are not the page's start
  await context.close();
  return { bytes, firstFrameMs };
}

async function frameTime(browser, url, seconds) {
  const { context, page } = await h.openPhone(browser);
  await h.start(page, url, 'level=1&autoplay');
  await h.waitFor(page, () => window.bubbletrack.screen() === 'none');
  const f0 = await h.frames(page);
  const t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const f1 = await h.frames(page);
  const ms = (Date.now() - t0) / (f1 - f0);
  await context.close();
  return ms;
}

(async () => {
  const runs = Number(process.argv[2] || 5);
  const server = await h.serve();
  const browser = await h.launch();
  try {
    const starts = [];
    for (let i = 0; i < runs; ++i) starts.push(await coldStart(browser, server.url));
    const ms = await frameTime(browser, server.url, 8);
    console.log(JSON.stringify({
      coldStartBytes: median(starts.map((s) => s.bytes)),
      firstFrameMs: Math.round(median(starts.map((s) => s.firstFrameMs))),
      frameMs1170x2532: Number(ms.toFixed(1)),
      runs,
    }));
  } finally {
    await browser.close();
    server.close();
  }
})();
