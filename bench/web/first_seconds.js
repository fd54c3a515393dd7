// The browser version's first seconds on a phone-like device: headless Chromium at 390 x
// 844 points, three device pixels a point, the CPU slowed four times. For each start
// (the splash, the menu, level 1) and each of a cold start (an empty profile) and a warm
// one (the service worker holding the files), the time to the first frame, the
// longest frame of the five seconds after it and the longest share of one frame there
// that the game's own passes took (the bare page has none), as medians over a few runs;
// and of the cold starts' frames in those five seconds, all runs together, the median,
// the 90th percentile and the longest; and when the game's code was compiled (cold and
// kept: the same time tells that the browser compiled it anew from the worker's copy).
//   node bench/web/first_seconds.js [--runs N] [--web DIR] [--bare DIR] [--only NAME]
// With --bare, the bare SDL2 page in DIR (bench/web/bare) is measured too, cold and warm.
// With --only, one start alone (e.g. --only splash). The pages are served by a
// throw-away score server on loopback.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { Browser } = require("../../tests/web/cdp.js");
const { startServer } = require("../../tests/web/harness.js");

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const runs = Number(option("--runs", 3));
const webDir = path.resolve(option("--web", process.env.JETFALL_WEB_DIR || path.join(__dirname, "../../build/web")));
const bareDir = option("--bare", null);
const slowdown = 4;
const windowMs = 5000;

const starts = [
  { name: "splash", query: "" },
  { name: "menu", query: "?start=menu" },
  { name: "level 1", query: "?start=room0&set=lvl=1&set=obuchenie=1&seed=3" },
].filter((s) => !option("--only") || s.name === option("--only"));

// Every animation frame's time, from the document's start, and the time the game's
// passes had taken by then (its own share of the frames; the rest is the browser's:
// compositing the canvas, which on this machine's software GPU is most of a frame).
const recorder = `
  window.__frames = [];
  window.__busy = [];
  (function tick(t) {
    window.__frames.push(t);
    window.__busy.push(window.Module && Module.jetfallStats ? Module.jetfallStats.busyMs : 0);
    requestAnimationFrame(tick);
  })(performance.now());
`;

async function measure(browser, url) {
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: recorder });
  await page.goto(url);
  const first = await page.until("window.jetfallTimes && window.jetfallTimes.navigationToFirstFrame", 120000, "the first frame");
  await new Promise((r) => setTimeout(r, windowMs + 500));
  const { longest, longestPass, frames } = await page.evaluate(`(() => {
    const f = window.__frames, b = window.__busy, t0 = ${first}, t1 = t0 + ${windowMs};
    let worst = 0, worstPass = 0;
    const frames = [];
    for (let i = 1; i < f.length; i++) {
      if (f[i - 1] < t0 || f[i] > t1) continue;
      frames.push(f[i] - f[i - 1]);
      worst = Math.max(worst, f[i] - f[i - 1]);
      worstPass = Math.max(worstPass, b[i] - b[i - 1]);
    }
    return { longest: worst, longestPass: worstPass, frames };
  })()`);
  const controlled = await page.evaluate("!!(navigator.serviceWorker && navigator.serviceWorker.controller)");
  const compiled = await page.evaluate("window.jetfallTimes.codeCompiled || null");
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
  return { first, longest, longestPass, frames, controlled, compiled };
}

const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)] : 0;
};
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The median time the code was compiled by, if the page tells it (the bare page does not).
const compiledMs = (ms) => (ms.every((m) => m.compiled) ? Math.round(median(ms.map((m) => m.compiled))) : "-");

async function series(folder, list) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-first-seconds-"));
  const server = await startServer(dir, { folder });
  const rows = [];
  try {
    for (const s of list) {
      const cold = [], warm = [];
      for (let run = 0; run < runs; run++) {
        const browser = await Browser.launch({ profileDir: path.join(dir, `profile-${rows.length}-${run}`) });
        try {
          cold.push(await measure(browser, server.base + s.query));
          // The worker registered by the first visit, its files in; the next start is warm.
          await new Promise((r) => setTimeout(r, 3000));
          warm.push(await measure(browser, server.base + s.query));
        } finally {
          await browser.close();
        }
      }
      rows.push({
        start: s.name,
        coldFirstMs: Math.round(median(cold.map((m) => m.first))),
        coldCompiledMs: compiledMs(cold),
        warmCompiledMs: compiledMs(warm),
        warmFirstMs: Math.round(median(warm.map((m) => m.first))),
        coldLongestMs: Math.round(median(cold.map((m) => m.longest))),
        warmLongestMs: Math.round(median(warm.map((m) => m.longest))),
        coldPassMs: Math.round(median(cold.map((m) => m.longestPass))),
        warmPassMs: Math.round(median(warm.map((m) => m.longestPass))),
        warmFromWorker: warm.every((m) => m.controlled),
        coldFrameP50Ms: Math.round(percentile(cold.flatMap((m) => m.frames), 50)),
        coldFrameP90Ms: Math.round(percentile(cold.flatMap((m) => m.frames), 90)),
        coldFrameMaxMs: Math.round(Math.max(0, ...cold.flatMap((m) => m.frames))),
      });
      console.error(JSON.stringify(rows[rows.length - 1]));
    }
  } finally {
    await server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return rows;
}

(async () => {
  const rows = await series(webDir, starts);
  if (bareDir) rows.push(...(await series(path.resolve(bareDir), [{ name: "bare SDL2 page", query: "" }])));
  console.log(`first seconds at ${slowdown}x CPU slow-down, 390x844 at 3x, medians of ${runs} runs (ms):`);
  console.table(rows);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
