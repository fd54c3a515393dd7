// The browser version on a phone: headless Chromium with touch at 390 x 844 points and
// three device pixels a point, the page served by a throw-away score server with --web.
// Run by tools/test after tools/web: node --test tests/web/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { Browser } = require("./cdp.js");
const { startServer, openGame, waitFrames, storedSave, hideAndSync, holeTop, holeAtStart, gameOverShown, meanColour } = require("./harness.js");

// Screenshots the tests take: kept in JETFALL_WEB_SHOTS when it is given, else thrown away.
const keepShots = !!process.env.JETFALL_WEB_SHOTS;
const shotDir = process.env.JETFALL_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-web-shots-"));

let server, browser, dataDir;

test.before(async () => {
  dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-web-test-"));
  server = await startServer(dataDir);
  browser = await Browser.launch({ profileDir: path.join(dataDir, "profile") });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  fs.rmSync(dataDir, { recursive: true, force: true });
  if (!keepShots) fs.rmSync(shotDir, { recursive: true, force: true });
});

test("the page serves the game's files with their types and compression", async () => {
  const index = await fetch(server.base);
  assert.equal(index.status, 200);
  assert.match(index.headers.get("content-type"), /text\/html/);
  const page = await index.text();
  const wasmUrl = page.match(/"(jetfall\.wasm\?v=[0-9a-f]+)"/)[1];
  const wasm = await fetch(server.base + wasmUrl, { headers: { "accept-encoding": "gzip" } });
  assert.equal(wasm.status, 200);
  assert.equal(wasm.headers.get("content-type"), "application/wasm");
  assert.equal(wasm.headers.get("content-encoding"), "gzip");
  assert.ok(Buffer.from(await wasm.arrayBuffer()).subarray(0, 4).equals(Buffer.from([0, 0x61, 0x73, 0x6d])));
  // The page is asked for anew each time; the files it names by their content are kept.
  assert.equal(index.headers.get("cache-control"), "no-cache");
  assert.match(wasm.headers.get("cache-control"), /max-age=31536000/);
});

test("the splash shows before the game's pictures are made, and they come in behind it while the frames go on", async () => {
  const page = await openGame(browser, server.base);
  const first = await page.evaluate("Module.jetfallStats");
  assert.ok(first.looksTotal > 0 && first.looksReady < first.looksTotal,
    `the first frame did not wait for every picture (${first.looksReady} of ${first.looksTotal} made)`);
  await page.until("Module.jetfallStats.looksReady === Module.jetfallStats.looksTotal", 60000, "every picture made");
  const last = await page.evaluate("Module.jetfallStats");
  assert.ok(last.passes > first.passes + 10, `frames went on while the pictures were made (${first.passes} to ${last.passes})`);
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});

test("the splash's first frame, its bars the view's edges continued, comes before the rest of the files, which the game waits for", async () => {
  // A browser of its own: no service worker answers for the network.
  const own = await Browser.launch({ profileDir: path.join(dataDir, "held-profile") });
  try {
    const page = await own.newPage();
    await page.emulatePhone();
    await page.send("Fetch.enable", { patterns: [{ urlPattern: "*jetfall-more.data*", requestStage: "Request" }] });
    const held = own.waitFor("Fetch.requestPaused", page.sessionId);
    await page.goto(server.base);
    const { requestId } = await held;
    await page.until("window.jetfallTimes.navigationToFirstFrame || window.jetfallFailed", 60000, "the first frame");
    assert.equal(await page.evaluate("window.jetfallFailed || ''"), "");
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await page.evaluate("Module.jetfallStats.passes"), 1, "nothing goes on before the rest of the files are in");
    const shot = await page.screenshot(path.join(shotDir, "splash-first-frame.png"), 1 / 3);
    // 390 x 844 points: the view 390 x 780, a bar of 32 above and below it.
    for (const [bar, edge] of [[[0, 0, 390, 30], [0, 33, 390, 36]], [[0, 814, 390, 844], [0, 808, 390, 811]]]) {
      const b = meanColour(shot, ...bar), e = meanColour(shot, ...edge);
      assert.ok(Math.max(...b) > 12, `a bar of the first frame is not black: ${b.map(Math.round)}`);
      for (let c = 0; c < 3; c++) {
        assert.ok(Math.abs(b[c] - e[c]) < 30, `a bar of the first frame continues the view's edge: ${b.map(Math.round)} by ${e.map(Math.round)}`);
      }
    }
    await page.send("Fetch.continueRequest", { requestId });
    await page.until("Module.jetfallStats.looksReady === Module.jetfallStats.looksTotal", 60000, "every picture made");
    assert.ok(await page.evaluate("Module.jetfallStats.passes") > 10, "the frames went on");
    // The font faces came with the rest: the game opens each of them a frame apart from
    // the twentieth frame on, and every one opens.
    await page.until("Module.jetfallStats.passes > 40", 60000, "forty frames");
    const faces = page.console.filter((line) => /jetfall: font/.test(line));
    assert.deepEqual(faces, [], "every font face opens once the rest of the files are in");
    await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
  } finally {
    await own.close();
  }
});

test("a level's first seconds by touch: the astronaut rises away from the black hole", async () => {
  const page = await openGame(browser, server.base + "?start=room0&set=lvl=1&set=obuchenie=1&seed=3");
  const { shot: start, rim: before } = await holeAtStart(page, path.join(shotDir, "level-start.png"));
  assert.ok(!gameOverShown(start));
  // Taps below the astronaut, above the bonus buttons' band, jet it straight up.
  for (let i = 0; i < 10; i++) {
    await page.tapView(300, 960);
    await waitFrames(page, 14);
  }
  const end = await page.screenshot(path.join(shotDir, "level-after-taps.png"), 1 / 3);
  const after = holeTop(end);
  assert.ok(!gameOverShown(end), "the astronaut is still flying");
  assert.ok(after > Math.min(before + 0.1, 0.99), `the black hole fell behind: its rim from ${before} to ${after}`);

  // Without taps the fall ends in the black hole: the same canvas test tells it apart.
  const fall = await openGame(browser, server.base + "?start=room0&set=lvl=1&set=obuchenie=1&seed=3");
  await waitFrames(fall, 240);
  assert.ok(gameOverShown(await fall.screenshot(path.join(shotDir, "level-fallen.png"), 1 / 3)));
  await fall.send("Target.closeTarget", { targetId: fall.targetId }).catch(() => {});
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});

test("the progress is kept when the page is hidden, across a reload and a browser restart", async () => {
  // A balance no save point has written: only the quit save of the hidden page keeps it.
  let page = await openGame(browser, server.base + "?start=menu&set=kolvokriptonit=1234");
  await waitFrames(page, 10);
  assert.doesNotMatch((await storedSave(page, "stars")) || "", /kript=1234\b/);
  await hideAndSync(page);
  assert.match(await storedSave(page, "stars"), /kript=1234\b/);

  // Reloaded without the setting, the game boots with the kept balance: hidden again,
  // it writes back what it read.
  await page.goto(server.base + "?start=menu");
  await page.until("window.jetfallTimes && window.jetfallTimes.navigationToFirstFrame", 60000, "the first frame after a reload");
  await waitFrames(page, 10);
  await hideAndSync(page);
  assert.match(await storedSave(page, "stars"), /kript=1234\b/);
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});

  await browser.close();
  browser = await Browser.launch({ profileDir: path.join(dataDir, "profile") });
  page = await openGame(browser, server.base + "?start=menu");
  await waitFrames(page, 10);
  await hideAndSync(page);
  assert.match(await storedSave(page, "stars"), /kript=1234\b/);
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});

test("a bonus bought in the shop is kept across a reload", async () => {
  const page = await openGame(browser, server.base + "?start=magaz&set=kolvokriptonit=5000&set=bonus1=3&seed=7");
  await waitFrames(page, 20);
  // The shield's price button, then the exit, which writes the progress.
  const synced = await page.evaluate("Module.savesSynced");
  await page.tapView(350, 470);
  await waitFrames(page, 10);
  await page.tapView(300, 1100);
  await page.until(`Module.savesSynced > ${synced}`, 10000, "the shop's save in IndexedDB");
  assert.match(await storedSave(page, "stars"), /bonus1=4\b/);
  assert.match(await storedSave(page, "stars"), /kript=4400\b/);

  await page.goto(server.base + "?start=magaz");
  await page.until("window.jetfallTimes && window.jetfallTimes.navigationToFirstFrame", 60000, "the shop after a reload");
  await waitFrames(page, 20);
  await page.screenshot(path.join(shotDir, "shop-after-reload.png"), 1 / 2);
  await hideAndSync(page);
  assert.match(await storedSave(page, "stars"), /bonus1=4\b/);
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});

test("the sound, held back until a touch, starts with the first touch", async () => {
  const page = await openGame(browser, server.base + "?start=menu");
  await waitFrames(page, 10);
  // As a phone's browser keeps it before any touch (this headless one lets it play).
  await page.evaluate("Module.SDL2.audioContext.suspend()");
  assert.equal(await page.evaluate("Module.SDL2.audioContext.state"), "suspended");
  await page.tapView(300, 600);
  await page.until(`Module.SDL2.audioContext.state === "running"`, 5000, "the sound let out");
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});

test("a browser without WebAssembly or WebGL gets a message instead of the game", async () => {
  const cases = [
    { lacks: "delete window.WebAssembly;", says: /WebAssembly/ },
    { lacks: "HTMLCanvasElement.prototype.getContext = function () { return null; };", says: /WebGL/ },
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.emulatePhone();
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: c.lacks });
    await page.goto(server.base);
    const text = await page.until(`window.jetfallFailed`, 10000, "the message");
    assert.match(text, c.says);
    assert.equal(await page.evaluate(`getComputedStyle(document.getElementById("message")).display`), "block");
    assert.equal(await page.evaluate("typeof Module"), "undefined", "nothing of the game was loaded");
    await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
  }
});

test("the WebGL context the page makes to look for WebGL is the one the game draws with, made as SDL asks for it", async () => {
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: `
    window.__contexts = [];
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
      const context = getContext.call(this, kind, attributes);
      if (this.id === "canvas") window.__contexts.push({ kind, attributes: JSON.stringify(attributes || {}), context });
      return context;
    };` });
  await page.goto(server.base);
  await page.until("window.jetfallTimes && window.jetfallTimes.navigationToFirstFrame", 60000, "the first frame");
  const asked = await page.evaluate(`(() => {
    const keys = ["alpha", "depth", "stencil", "antialias"];
    const pick = (a) => JSON.stringify(keys.map((k) => [k, !!JSON.parse(a)[k]]));
    return window.__contexts.map((c) => ({ kind: c.kind, attributes: pick(c.attributes), same: c.context === window.__contexts[0].context }));
  })()`);
  assert.ok(asked.length >= 2, `the page and the game both asked for the canvas's context: ${JSON.stringify(asked)}`);
  for (const a of asked) assert.deepEqual(a, { ...asked[0], same: true });
  assert.equal(asked[0].kind, "webgl");
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});

test("a page address that names no screen says so instead of starting", async () => {
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.goto(server.base + "?start=nowhere");
  const failed = await page.until("window.jetfallFailed", 60000, "the failure message");
  assert.match(failed, /nowhere/);
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});

// The dialog's text field as the page shows it, or null.
function dialogState(page) {
  return page.evaluate(`(() => {
    const root = document.getElementById("jetfall-dialog");
    if (!root) return null;
    const input = root.querySelector("input");
    return { text: root.textContent, input: !!input, focused: !!input && document.activeElement === input };
  })()`);
}

async function tapDialogButton(page, index) {
  const p = await page.evaluate(`(() => {
    const r = document.querySelectorAll("#jetfall-dialog button")[${index}].getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  })()`);
  await page.tap(p.x, p.y);
}

test("a registration cancelled in the page's field says so in a message of the page", async () => {
  const page = await openGame(browser, server.base + "?start=menu&set=obuchenie=1&set=dostup1=1&set=registr=1");
  await waitFrames(page, 20);
  await page.tapView(495, 1085);
  await page.until(`document.querySelector("#jetfall-dialog input")`, 10000, "the nickname dialog");
  await tapDialogButton(page, 1);
  await page.until(`document.getElementById("jetfall-dialog") && !document.querySelector("#jetfall-dialog input")`,
    10000, "the message");
  assert.match((await dialogState(page)).text, /Вход в турнир отменен/);
  await tapDialogButton(page, 0);
  await page.until(`!document.getElementById("jetfall-dialog")`, 10000, "the message closed");
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});

test("registration through the page's text field in Cyrillic, a tournament score uploaded and on the leaderboard", async () => {
  const nick = "Юрий Гагарин";
  const page = await openGame(browser, server.base + "?start=menu&set=obuchenie=1&set=dostup1=1&seed=6");
  await waitFrames(page, 20);
  await page.tapView(495, 1085);
  await page.until(`document.querySelector("#jetfall-dialog input")`, 10000, "the nickname dialog");
  const d = await dialogState(page);
  assert.ok(d && d.input, "a text field is up");
  assert.match(d.text, /Введите ник/);
  assert.ok(d.focused, "the field has the focus, so a phone shows its keyboard");
  await page.send("Input.insertText", { text: nick });
  await page.screenshot(path.join(shotDir, "dialog-nick.png"), 1 / 2);
  await tapDialogButton(page, 0);
  await page.until(`document.getElementById("jetfall-dialog") && document.getElementById("jetfall-dialog").textContent.includes("Email")`,
    10000, "the e-mail dialog");
  await page.send("Input.insertText", { text: "yuri@example.org" });
  await tapDialogButton(page, 0);
  await page.until(`!document.getElementById("jetfall-dialog")`, 10000, "the dialog closed");
  await waitFrames(page, 30);
  assert.match(await storedSave(page, "stars") || "", new RegExp("registr2=\"" + nick));

  // The tournament run, lost to the black hole: the prompt's confirm button sends the score.
  await page.tapView(300, 985);
  await waitFrames(page, 240);
  const uploaded = async () => {
    const r = await fetch(server.base + "getscore.php");
    return (await r.text()).includes(nick);
  };
  assert.equal(await uploaded(), false);
  const deadline = Date.now() + 30000;
  while (!(await uploaded())) {
    assert.ok(Date.now() < deadline, "the score reached the server");
    await page.tapView(210, 800);
    await waitFrames(page, 15);
  }
  await page.goto(server.base + "?start=roomturmenu");
  await page.until("window.jetfallTimes && window.jetfallTimes.navigationToFirstFrame", 60000, "the tournament menu");
  await waitFrames(page, 60);
  await page.screenshot(path.join(shotDir, "leaderboard.png"), 1 / 2);
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
});
