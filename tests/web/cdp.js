// A small client of Chromium's DevTools protocol over the --remote-debugging-pipe
// pipes: Debian's chromium, headless, with nothing downloaded and no library.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");

class Browser {
  // A fresh headless Chromium with a throw-away profile (kept across restarts of the
  // same Browser object when profileDir is given).
  static async launch({ profileDir } = {}) {
    const dir = profileDir || fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-chromium-"));
    const args = [
      "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
      "--autoplay-policy=no-user-gesture-required", "--mute-audio",
      `--user-data-dir=${dir}`, "--remote-debugging-pipe", "about:blank",
    ];
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    const proc = spawn(process.env.JETFALL_CHROMIUM || "/usr/bin/chromium", args, {
      stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"],
    });
    let stderr = "";
    proc.stderr.on("data", (d) => { stderr = (stderr + d).slice(-4000); });
    const browser = new Browser(proc, dir, !profileDir, () => stderr);
    await browser.send("Target.setDiscoverTargets", { discover: true });
    return browser;
  }

  constructor(proc, dir, ownDir, stderr) {
    this.proc = proc;
    this.dir = dir;
    this.ownDir = ownDir;
    this.stderr = stderr;
    this.nextId = 1;
    this.calls = new Map();
    this.listeners = [];
    this.exited = new Promise((resolve) => proc.on("exit", resolve));
    let buffer = Buffer.alloc(0);
    proc.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    proc.on("exit", () => {
      for (const { reject } of this.calls.values()) reject(new Error("chromium exited: " + this.stderr()));
      this.calls.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const call = this.calls.get(message.id);
      if (!call) return;
      this.calls.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const l of this.listeners.slice()) l(message);
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.calls.set(id, { resolve, reject, method });
      this.proc.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // The next event of that name (of that session) for which test() holds.
  waitFor(method, sessionId, test = () => true, timeoutMs = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners = this.listeners.filter((l) => l !== listener);
        reject(new Error(`no ${method} within ${timeoutMs} ms`));
      }, timeoutMs);
      const listener = (m) => {
        if (m.method !== method || (sessionId && m.sessionId !== sessionId) || !test(m.params)) return;
        clearTimeout(timer);
        this.listeners = this.listeners.filter((l) => l !== listener);
        resolve(m.params);
      };
      this.listeners.push(listener);
    });
  }

  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) {
      // already gone
    }
    const killer = setTimeout(() => this.proc.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(killer);
    if (this.ownDir) fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === "Runtime.consoleAPICalled") {
        this.console.push(m.params.type + ": " + m.params.args.map((a) => a.value ?? a.description).join(" "));
      } else if (m.method === "Runtime.exceptionThrown") {
        this.console.push("exception: " + JSON.stringify(m.params.exceptionDetails.exception?.description ?? m.params.exceptionDetails.text));
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // A phone: 390 x 844 points at three device pixels a point, with touch (or another
  // screen of that kind: a tablet held wide).
  async emulatePhone({ width = 390, height = 844, deviceScaleFactor = 3 } = {}) {
    await this.send("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor, mobile: true,
      screenOrientation: width > height ? { type: "landscapePrimary", angle: 90 } : { type: "portraitPrimary", angle: 0 },
    });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    await this.send("Emulation.setUserAgentOverride", {
      userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/150.0 Mobile Safari/537.36",
      platform: "Linux armv8l",
    });
  }

  async goto(url) {
    const loaded = this.browser.waitFor("Page.loadEventFired", this.sessionId);
    await this.send("Page.navigate", { url });
    await loaded;
  }

  async reload() {
    const loaded = this.browser.waitFor("Page.loadEventFired", this.sessionId);
    await this.send("Page.reload", { ignoreCache: false });
    await loaded;
  }

  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error("page: " + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Polls an expression until it is truthy; its value.
  async until(expression, timeoutMs = 60000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.evaluate(expression);
      if (v) return v;
      if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms for ${what}; console:\n${this.console.join("\n")}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // A tap of a finger at page point (x, y), held for holdMs.
  async tap(x, y, holdMs = 60) {
    await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
    await new Promise((r) => setTimeout(r, holdMs));
    await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }

  // A page point for a point of the game's 600 x 1200 view, letterboxed into the page.
  async viewPoint(vx, vy) {
    return this.evaluate(`(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      const s = Math.min(r.width / 600, r.height / 1200);
      const x0 = r.left + (r.width - 600 * s) / 2, y0 = r.top + (r.height - 1200 * s) / 2;
      return { x: x0 + ${vx} * s, y: y0 + ${vy} * s };
    })()`);
  }

  async tapView(vx, vy, holdMs) {
    const p = await this.viewPoint(vx, vy);
    await this.tap(p.x, p.y, holdMs);
  }

  // The page as shown, at full device pixels or scaled down (quicker, for pixel tests).
  async screenshot(file, scale = 1) {
    const params = { format: "png" };
    if (scale !== 1) {
      const size = await this.evaluate("({ w: innerWidth, h: innerHeight })");
      params.clip = { x: 0, y: 0, width: size.w, height: size.h, scale: scale };
    }
    const { data } = await this.send("Page.captureScreenshot", params);
    const png = Buffer.from(data, "base64");
    if (file) fs.writeFileSync(file, png);
    return decodePng(png);
  }
}

// The pixels of an 8-bit RGB or RGBA PNG, as Chromium writes its screenshots.
function decodePng(png) {
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const kind = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error("unexpected PNG kind");
      type = body[9];
    } else if (kind === "IDAT") {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = type === 6 ? 4 : 3;
  const stride = width * bpp;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = line[x * bpp];
      out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = line[x * bpp + 2];
      out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

module.exports = { Browser, Page, decodePng };
