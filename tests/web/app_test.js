// The browser version as an app on a phone's home screen: installable, started and
// played with no network once it has been opened, updated in the background, filling
// the whole screen, keeping the screen on in flight. Headless Chromium as a phone, the
// page served by a throw-away score server on loopback; each test has a browser profile
// of its own, so that one's service worker and saves never meet another's.
// Run by tools/test after tools/web: node --test tests/web/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { Browser, decodePng } = require("./cdp.js");
const h = require("./harness.js");

const keepShots = !!process.env.JETFALL_WEB_SHOTS;
const shotDir = process.env.JETFALL_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-app-shots-"));

let dataDir;
test.before(() => {
  dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-app-test-"));
});
test.after(() => {
  fs.rmSync(dataDir, { recursive: true, force: true });
  if (!keepShots) fs.rmSync(shotDir, { recursive: true, force: true });
});

// A server and a browser of the test's own, closed whatever the test's end.
async function withGame(name, body, { folder } = {}) {
  const dir = path.join(dataDir, name);
  fs.mkdirSync(dir, { recursive: true });
  const server = await h.startServer(dir, folder ? { folder } : {});
  const browser = await Browser.launch({ profileDir: path.join(dir, "profile") });
  try {
    await body({ server, browser, dir });
  } finally {
    await browser.close();
    await server.stop();
  }
}

// The service worker of the page is running and holds the build.
async function workerReady(page) {
  await page.until(`navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active && r.active.state === "activated"))`,
    30000, "the service worker active");
}

function cacheNames(page) {
  return page.evaluate("caches.keys()");
}

// No network for the page, as in a lift or on a plane; or the network back.
async function setOffline(page, offline) {
  await page.send("Network.enable");
  await page.send("Network.emulateNetworkConditions", {
    offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
  });
}

function pngSize(file) {
  const png = fs.readFileSync(file);
  assert.ok(png.subarray(1, 4).toString() === "PNG", `${file} is a PNG`);
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
}

test("the page is an installable app: its manifest, icons and service worker as a browser wants them", async () => {
  await withGame("install", async ({ server, browser }) => {
    const manifest = await fetch(server.base + "manifest.webmanifest");
    assert.equal(manifest.status, 200);
    assert.equal(manifest.headers.get("content-type"), "application/manifest+json");
    assert.equal(manifest.headers.get("cache-control"), "no-cache");
    const worker = await fetch(server.base + "sw.js");
    assert.match(worker.headers.get("content-type"), /javascript/);
    // A new build is a new worker only if the browser asks for it anew.
    assert.equal(worker.headers.get("cache-control"), "no-cache");
    const sizes = {
      "icon-192.png": [192, 192], "icon-512.png": [512, 512], "icon-maskable-512.png": [512, 512],
      "apple-touch-icon.png": [180, 180],
    };
    for (const [file, size] of Object.entries(sizes)) assert.deepEqual(pngSize(path.join(h.webDir, file)), size, file);
    // The maskable icon and the apple one are opaque to their corners.
    for (const file of ["icon-maskable-512.png", "apple-touch-icon.png"]) {
      const { width, height, pixels } = decodePng(fs.readFileSync(path.join(h.webDir, file)));
      for (const [x, y] of [[0, 0], [width - 1, 0], [0, height - 1], [width - 1, height - 1]]) {
        assert.equal(pixels[(y * width + x) * 4 + 3], 255, `${file} at ${x},${y}`);
      }
    }

    const page = await h.openGame(browser, server.base);
    await workerReady(page);
    const got = await page.send("Page.getAppManifest");
    assert.deepEqual(got.errors, [], "the manifest parses");
    assert.match(got.url, /manifest\.webmanifest$/);
    const data = JSON.parse(got.data);
    assert.equal(data.name, "Jetfall");
    assert.equal(data.display, "fullscreen");
    assert.equal(data.orientation, "portrait");
    assert.equal(new URL(data.start_url, got.url).href, server.base);
    assert.equal(new URL(data.scope, got.url).href, server.base);
    const { installabilityErrors } = await page.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    for (const [name, content] of [["apple-mobile-web-app-title", "Jetfall"],
      ["apple-mobile-web-app-status-bar-style", "black-translucent"]]) {
      assert.equal(await page.evaluate(`document.querySelector('meta[name="${name}"]').content`), content);
    }
    assert.equal(await page.evaluate(`document.querySelector('link[rel="apple-touch-icon"]').href`),
      server.base + "apple-touch-icon.png");
    await h.closePage(page);
  });
});

test("with no network after one visit: the game starts, level 1 is flown by touch, and a save made offline is kept", async () => {
  await withGame("offline", async ({ server, browser }) => {
    const page = await h.openGame(browser, server.base + "?start=menu");
    await workerReady(page);
    await setOffline(page, true);
    const reached = await page.evaluate(`fetch("getscore.php").then(() => true, () => false)`);
    assert.equal(reached, false, "the page has no network");

    await page.goto(server.base + "?start=room0&set=lvl=1&set=obuchenie=1&seed=3");
    await h.firstFrame(page, "the first frame with no network");
    assert.equal(await page.evaluate("!!navigator.serviceWorker.controller"), true, "the service worker serves the page");
    await h.flyLevelOne(page, path.join(shotDir, "offline-level.png"));

    // The shield bought in the shop, then the exit, which writes the progress.
    await page.goto(server.base + "?start=magaz&set=kolvokriptonit=5000&set=bonus1=3&seed=7");
    await h.firstFrame(page, "the shop with no network");
    await h.waitFrames(page, 20);
    const synced = await page.evaluate("Module.savesSynced");
    await page.tapView(350, 470);
    await h.waitFrames(page, 10);
    await page.tapView(300, 1100);
    await page.until(`Module.savesSynced > ${synced}`, 10000, "the shop's save in IndexedDB");
    assert.match(await h.storedSave(page, "stars"), /bonus1=4\b/);

    await page.goto(server.base + "?start=magaz");
    await h.firstFrame(page, "the shop after another reload with no network");
    await h.waitFrames(page, 20);
    await h.hideAndSync(page);
    assert.match(await h.storedSave(page, "stars"), /bonus1=4\b/);
    assert.match(await h.storedSave(page, "stars"), /kript=4400\b/);
    await h.closePage(page);
  });
});

// The build in folder made anew, as a later tools/web would: jetfall.js changed, so
// the page and the worker name another version of it. The new script's version.
function newBuild(folder) {
  const page = path.join(folder, "index.html"), worker = path.join(folder, "sw.js");
  const html = fs.readFileSync(page, "utf8"), sw = fs.readFileSync(worker, "utf8");
  const oldJs = html.match(/jetfall\.js\?v=([0-9a-f]+)/)[1];
  fs.appendFileSync(path.join(folder, "jetfall.js"), "\n// the next build\n");
  const js = crypto.createHash("sha256").update(fs.readFileSync(path.join(folder, "jetfall.js"))).digest("hex").slice(0, 12);
  const build = crypto.createHash("sha256").update(sw + js).digest("hex").slice(0, 12);
  fs.writeFileSync(page, html.split(oldJs).join(js));
  fs.writeFileSync(worker, sw.split(oldJs).join(js).replace(/const BUILD = "[0-9a-f]+"/, `const BUILD = "${build}"`));
  return { js, cache: "jetfall-" + build };
}

// The page behind another tab until fn() holds (evaluated in the hidden page), then in
// front again: as a player switching to another app and back.
async function behindAnotherTab(browser, page, fn, timeoutMs, what) {
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  try {
    await page.until(`document.visibilityState === "hidden"`, 5000, "the page hidden");
    await page.until(fn, timeoutMs, what);
  } finally {
    await browser.send("Target.closeTarget", { targetId });
    await browser.send("Target.activateTarget", { targetId: page.targetId });
  }
  await page.until(`document.visibilityState === "visible"`, 5000, "the page shown again");
}

test("a new build is fetched in the background and runs from the next start, with the saves kept and the old files gone", async () => {
  const folder = path.join(dataDir, "update-build");
  fs.cpSync(h.webDir, folder, { recursive: true });
  await withGame("update", async ({ server, browser }) => {
    const page = await h.openGame(browser, server.base + "?start=menu&set=kolvokriptonit=777");
    await workerReady(page);
    await h.waitFrames(page, 10);
    await h.hideAndSync(page);
    assert.match(await h.storedSave(page, "stars"), /kript=777\b/);
    const first = await cacheNames(page);
    assert.equal(first.length, 1);
    const oldJs = await page.evaluate(`document.querySelector('script[src*="jetfall.js"]').src`);

    // A new build put in place while the game plays: the page asks for it by itself (the
    // browser looks for a new worker on its own only at a navigation).
    const next = newBuild(folder);
    await page.until("window.jetfallUpdateChecks > 0", 10000, "the page's check for a new build");
    // This headless Chromium starts no check until it has been idle once since its start
    // (or for a minute), and the game drawing every frame in software keeps it busy: the
    // page behind another tab a moment lets it be, and the page checks again when shown.
    await behindAnotherTab(browser, page,
      `caches.keys().then((k) => k.length === 1 && k[0] === ${JSON.stringify(next.cache)})`, 15000,
      "the new build in the cache and the old one gone");
    // The game played on, on the build it started with.
    await h.waitFrames(page, 10);
    assert.equal(await page.evaluate(`document.querySelector('script[src*="jetfall.js"]').src`), oldJs);

    await page.goto(server.base + "?start=menu");
    await h.firstFrame(page, "the next start");
    assert.match(await page.evaluate(`document.querySelector('script[src*="jetfall.js"]').src`), new RegExp(`v=${next.js}$`));
    assert.equal(await page.evaluate("!!navigator.serviceWorker.controller"), true, "the new worker serves the page");
    await h.waitFrames(page, 10);
    await h.hideAndSync(page);
    assert.match(await h.storedSave(page, "stars"), /kript=777\b/, "the saves survive the update");
    await h.closePage(page);
  }, { folder });
});

test("a tall phone and a wide tablet: no black bars around the view, and a tap at each of its corners lands there", async () => {
  const screens = [
    { name: "tall", width: 390, height: 844, deviceScaleFactor: 3, bars: "above and below" },
    { name: "wide", width: 1024, height: 768, deviceScaleFactor: 2, bars: "left and right" },
  ];
  await withGame("screens", async ({ server, browser }) => {
    for (const s of screens) {
      const page = await h.openGame(browser, server.base + "?start=menu&seed=4", (p) => p.emulatePhone(s));
      await h.waitFrames(page, 30);
      const shot = await page.screenshot(path.join(shotDir, `bars-${s.name}.png`), 1 / s.deviceScaleFactor);
      const r = await page.evaluate(`(() => {
        const c = document.getElementById("canvas").getBoundingClientRect();
        return { left: c.left, top: c.top, width: c.width, height: c.height };
      })()`);
      assert.deepEqual(r, { left: 0, top: 0, width: s.width, height: s.height }, "the canvas covers the screen");
      const k = Math.min(s.width / 600, s.height / 1200);
      const vw = 600 * k, vh = 1200 * k, vx = (s.width - vw) / 2, vy = (s.height - vh) / 2;
      // Each bar against the view's edge beside it, away from the seam.
      const pairs = vy > 4
        ? [[[vx, 0, vx + vw, vy - 2], [vx, vy + 1, vx + vw, vy + 4]],
           [[vx, vy + vh + 2, vx + vw, s.height], [vx, vy + vh - 4, vx + vw, vy + vh - 1]]]
        : [[[0, 0, vx - 2, s.height], [vx + 1, 0, vx + 4, s.height]],
           [[vx + vw + 2, 0, s.width, s.height], [vx + vw - 4, 0, vx + vw - 1, s.height]]];
      for (const [bar, edge] of pairs) {
        const b = h.meanColour(shot, ...bar), e = h.meanColour(shot, ...edge);
        assert.ok(Math.max(...b) > 12, `the bar ${s.bars} is not black: ${b.map(Math.round)}`);
        for (let c = 0; c < 3; c++) {
          assert.ok(Math.abs(b[c] - e[c]) < 30, `the bar ${s.bars} continues the view's edge: ${b.map(Math.round)} by ${e.map(Math.round)}`);
        }
      }

      // In a level (its taps only jet the astronaut), each corner of the view.
      await page.goto(server.base + "?start=room0&set=lvl=1&set=obuchenie=1&seed=3");
      await h.firstFrame(page);
      await h.waitFrames(page, 5);
      for (const [x, y] of [[1, 1], [599, 1], [1, 1199], [599, 1199], [300, 600]]) {
        await page.tapView(x, y);
        await h.waitFrames(page, 3);
        const t = await page.evaluate("Module.jetfallLastTouch");
        assert.ok(Math.abs(t.x - x) <= 1.5 && Math.abs(t.y - y) <= 1.5, `${s.name}: a tap at ${x},${y} landed at ${t.x},${t.y}`);
        await page.evaluate("Module.jetfallLastTouch = null");
      }
      await h.closePage(page);
    }
  });
});

test("the screen stays on in flight: held in a level, let go when hidden, taken again when shown, never on the menu", async () => {
  await withGame("wake", async ({ server, browser }) => {
    await browser.send("Browser.setPermission", { permission: { name: "screen-wake-lock" }, setting: "granted" })
      .catch(() => {});
    const page = await h.openGame(browser, server.base + "?start=menu");
    await h.waitFrames(page, 30);
    assert.equal(await page.evaluate("Module.jetfallWakeLock"), "released");

    await page.goto(server.base + "?start=room0&set=lvl=1&set=obuchenie=1&seed=3");
    await h.firstFrame(page);
    await page.until(`Module.jetfallWakeLock === "held"`, 10000, "the wake lock in a level");
    assert.equal(await page.evaluate("navigator.wakeLock ? 'yes' : 'no'"), "yes");
    const show = (state) => page.evaluate(`(() => {
      Object.defineProperty(document, "visibilityState", { value: "${state}", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    })()`);
    await show("hidden");
    await page.until(`Module.jetfallWakeLock === "released"`, 5000, "the wake lock let go when hidden");
    await show("visible");
    await page.until(`Module.jetfallWakeLock === "held"`, 10000, "the wake lock taken again when shown");
    await h.closePage(page);

    // A browser without it: the level plays all the same.
    const bare = await browser.newPage();
    await bare.emulatePhone();
    await bare.send("Page.addScriptToEvaluateOnNewDocument", { source: "delete Navigator.prototype.wakeLock;" });
    await bare.goto(server.base + "?start=room0&set=lvl=1&set=obuchenie=1&seed=3");
    await h.firstFrame(bare);
    await h.waitFrames(bare, 60);
    assert.equal(await bare.evaluate("Module.jetfallWakeLock"), "none");
    await h.closePage(bare);
  });
});

test("a tournament score uploaded with no network is kept, and sent once the network is back", async () => {
  const nick = "Оффлайн";
  await withGame("outbox", async ({ server, browser }) => {
    const onBoard = async () => (await (await fetch(server.base + "getscore.php")).text()).includes(nick);
    const page = await h.openGame(browser, server.base + "?start=menu");
    await workerReady(page);
    await setOffline(page, true);
    const registered = `set=registr=0&set=nameplayer=${encodeURIComponent(nick)}&set=emailplayer=off@example.org`;
    await page.goto(server.base + `?start=roomturnir&${registered}&set=dostup1=1&set=obuchenie=1&seed=6`);
    await h.firstFrame(page, "a tournament run with no network");
    // Lost to the black hole; the prompt's confirm button sends the score, into the outbox.
    await h.waitFrames(page, 240);
    const deadline = Date.now() + 30000;
    while (!((await h.storedSave(page, "outbox")) || "").includes(nick)) {
      assert.ok(Date.now() < deadline, "the score kept in the outbox");
      await page.tapView(210, 800);
      await h.waitFrames(page, 15);
    }
    assert.equal(await onBoard(), false);

    await setOffline(page, false);
    await page.goto(server.base + "?start=roomturmenu");
    await h.firstFrame(page, "the tournament menu with the network back");
    const end = Date.now() + 30000;
    while (!(await onBoard())) {
      assert.ok(Date.now() < end, "the kept score reached the server");
      await new Promise((r) => setTimeout(r, 200));
    }
    // Taken by the server, it leaves the outbox.
    const gone = Date.now() + 10000;
    while (((await h.storedSave(page, "outbox")) || "").includes(nick)) {
      assert.ok(Date.now() < gone, "the sent score left the outbox");
      await new Promise((r) => setTimeout(r, 200));
    }
    await h.closePage(page);
  });
});
