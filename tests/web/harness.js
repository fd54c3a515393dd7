// What the browser tests share: the score server serving a web build on loopback, the
// game opened in a phone's page, its frames and its saves as IndexedDB holds them.
"use strict";
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const path = require("node:path");

const root = path.resolve(__dirname, "../..");
const webDir = process.env.JETFALL_WEB_DIR || path.join(root, "build/web");
const serverBin = process.env.JETFALL_SCORES_BIN || path.join(root, "build/release/server/jetfall-scores");

// The score server on a loopback port (a free one unless given), serving the web build
// in folder beside its two requests.
async function startServer(dir, { folder = webDir, port = 0 } = {}) {
  const proc = spawn(serverBin, ["--listen", `127.0.0.1:${port}`, "--db", path.join(dir, "scores.db"), "--web", folder], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let out = "", err = "";
  proc.stderr.on("data", (d) => { err += d; });
  const base = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the score server did not start: " + err)), 15000);
    proc.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/listening on (http:\/\/[^\s]+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1].replace(/\/?$/, "/"));
      }
    });
    proc.on("exit", (code) => reject(new Error(`the score server ended (${code}): ${err}`)));
  });
  return {
    base,
    port: Number(new URL(base).port),
    async stop() {
      if (proc.exitCode === null) proc.kill("SIGTERM");
      await new Promise((r) => (proc.exitCode !== null ? r() : proc.on("exit", r)));
    },
  };
}

// The page's first frame after a navigation, with no failure shown.
async function firstFrame(page, what = "the first frame") {
  await page.until("window.jetfallTimes && window.jetfallTimes.navigationToFirstFrame || window.jetfallFailed",
    60000, what);
  const failed = await page.evaluate("window.jetfallFailed || ''");
  assert.equal(failed, "", "the page says: " + failed);
}

async function openGame(browser, url, emulate = (page) => page.emulatePhone()) {
  const page = await browser.newPage();
  await emulate(page);
  await page.goto(url);
  await firstFrame(page);
  return page;
}

// n more game frames (60 a second of game time, whatever the page's frame rate).
async function waitFrames(page, n) {
  const start = await page.evaluate("Module.jetfallStats.steps");
  await page.until(`Module.jetfallStats.steps >= ${start + n}`, 30000, `${n} more frames`);
}

// The file as IndexedDB holds it, or null: what a reload or a new browser would read.
function storedSave(page, name) {
  return page.evaluate(`new Promise((resolve, reject) => {
    const open = indexedDB.open("/saves");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) return resolve(null);
      const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/saves/${name}");
      get.onsuccess = () => resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
      get.onerror = () => reject(get.error);
    };
  })`);
}

// Waits for the quit save of a hidden page to reach IndexedDB.
async function hideAndSync(page) {
  const synced = await page.evaluate("Module.savesSynced");
  await page.evaluate("window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }))");
  await page.until(`Module.savesSynced > ${synced}`, 10000, "the saves copied into IndexedDB");
  await page.evaluate("window.dispatchEvent(new Event('pageshow'))");
}

async function closePage(page) {
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
}

// The top of the black hole's rim on a screenshot, as a fraction of the view's height
// from its top (1 when none of it shows): its magenta and violet rings are the only such
// colour in the lower half of a level's screen.
function holeTop(shot) {
  const { width, height, pixels } = shot;
  const viewH = Math.min(height, width * 2), top0 = (height - viewH) / 2;
  for (let y = Math.floor(top0 + viewH * 0.45); y < top0 + viewH; y += 2) {
    let hits = 0, first = width, last = -1;
    for (let x = 0; x < width; x += 2) {
      const i = (y * width + x) * 4, r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
      if (r > 150 && b > 150 && g < 110) {
        hits++;
        first = Math.min(first, x);
        last = x;
      }
    }
    // An arc as wide as a quarter of the screen, not a violet asteroid.
    if (hits >= 6 && last - first > width / 4) return (y - top0) / viewH;
  }
  return 1;
}

// Whether the game-over panel is up: its bright yellow lines stand in the upper third
// of the view, where a level in flight shows no such colour.
function gameOverShown(shot) {
  const { width, height, pixels } = shot;
  const viewH = Math.min(height, width * 2), top0 = (height - viewH) / 2;
  let hits = 0, all = 0;
  for (let y = Math.floor(top0 + viewH * 0.1); y < top0 + viewH * 0.32; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      if (pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] < 90) hits++;
      all++;
    }
  }
  return hits > all * 0.002;
}

// A level's start with its black hole in sight: the hole's swirl turns through four
// frames, ten steps each, and its rim reaches above the bonus buttons in some of them
// only, so one of four screenshots that far apart shows it. The shot and the rim's height.
async function holeAtStart(page, shotFile) {
  let shot = null, rim = 1;
  for (let n = 0; n < 4 && !(rim < 0.99); n++) {
    await waitFrames(page, 10);
    shot = await page.screenshot(shotFile, 1 / 3);
    rim = holeTop(shot);
  }
  assert.ok(rim < 0.99, `the black hole shows at the start (rim at ${rim})`);
  return { shot, rim };
}

// Level 1 flown by touch from its start: ten taps below the astronaut jet it up, away
// from the black hole, and it is still flying.
async function flyLevelOne(page, shotFile) {
  const before = (await holeAtStart(page, null)).rim;
  for (let i = 0; i < 10; i++) {
    await page.tapView(300, 960);
    await waitFrames(page, 14);
  }
  const end = await page.screenshot(shotFile, 1 / 3);
  const after = holeTop(end);
  assert.ok(!gameOverShown(end), "the astronaut is still flying");
  assert.ok(after > Math.min(before + 0.1, 0.99), `the black hole fell behind: its rim from ${before} to ${after}`);
}

// The mean colour of a rectangle of a screenshot (width and RGBA pixels).
function meanColour({ width, pixels }, x0, y0, x1, y1) {
  const sum = [0, 0, 0];
  let n = 0;
  for (let y = Math.floor(y0); y < Math.ceil(y1); y++) {
    for (let x = Math.floor(x0); x < Math.ceil(x1); x++) {
      const i = (y * width + x) * 4;
      for (let c = 0; c < 3; c++) sum[c] += pixels[i + c];
      n++;
    }
  }
  return sum.map((v) => v / Math.max(n, 1));
}

module.exports = {
  root, webDir, startServer, firstFrame, openGame, waitFrames, storedSave, hideAndSync, closePage, holeTop, holeAtStart,
  gameOverShown, flyLevelOne, meanColour,
};
