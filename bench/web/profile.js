// Where the long frames of the browser version's first seconds go: one start (the splash
// unless given) on the phone-like device of first_seconds.js (the CPU slowed four times),
// cold, with the DevTools CPU profiler sampling the page; each long task of the five
// seconds after the first frame is listed with the functions that took most of it.
// Function names need a build linked with --profiling-funcs.
//   node bench/web/profile.js [--web DIR] [--query "?start=menu"] [--warm] [--seconds N]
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
const webDir = path.resolve(option("--web", process.env.JETFALL_WEB_DIR || path.join(__dirname, "../../build/web")));
const query = option("--query", "");
const warm = args.includes("--warm");
const longTaskMs = 50;
const seconds = Number(option("--seconds", 5));

async function profiled(browser, url) {
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await page.send("Profiler.enable");
  await page.send("Profiler.setSamplingInterval", { interval: 500 });
  await page.send("Profiler.start");
  await page.goto(url);
  const first = await page.until("window.jetfallTimes && window.jetfallTimes.navigationToFirstFrame", 120000, "the first frame");
  await new Promise((r) => setTimeout(r, seconds * 1000 + 500));
  const { profile } = await page.send("Profiler.stop");
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
  return { first, profile };
}

// Consecutive busy samples as tasks; for each long one, the heaviest functions by the
// time they were on the stack.
function longTasks(profile) {
  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const idle = (id) => ["(idle)", "(program)", "(garbage collector)"].includes(nodes.get(id).callFrame.functionName) ||
    nodes.get(id).callFrame.functionName === "(root)";
  const tasks = [];
  let t = profile.startTime, task = null;
  for (let i = 0; i < profile.samples.length; i++) {
    t += profile.timeDeltas[i];
    const id = profile.samples[i];
    if (idle(id)) {
      if (task) tasks.push(task);
      task = null;
      continue;
    }
    const dt = (profile.timeDeltas[i + 1] || 0) / 1000;
    if (!task) task = { start: t, ms: 0, on: new Map(), self: new Map() };
    task.ms += dt;
    const own = nodes.get(id).callFrame.functionName || "(anonymous)";
    task.self.set(own, (task.self.get(own) || 0) + dt);
    const seen = new Set();
    for (let n = id; n !== undefined; n = parent.get(n)) {
      const name = nodes.get(n).callFrame.functionName || "(anonymous)";
      if (seen.has(name)) continue;
      seen.add(name);
      task.on.set(name, (task.on.get(name) || 0) + dt);
    }
  }
  if (task) tasks.push(task);
  return tasks.map((k) => ({ ...k, at: (k.start - profile.startTime) / 1000 }));
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-profile-"));
  const server = await startServer(dir, { folder: webDir });
  const browser = await Browser.launch({ profileDir: path.join(dir, "profile") });
  try {
    if (warm) {
      await profiled(browser, server.base + query);
      await new Promise((r) => setTimeout(r, 3000));
    }
    const { first, profile } = await profiled(browser, server.base + query);
    console.log(`first frame at ${Math.round(first)} ms`);
    for (const k of longTasks(profile)) {
      if (k.ms < longTaskMs) continue;
      const top = [...k.on].sort((a, b) => b[1] - a[1]).filter(([name]) => name !== "(root)").slice(0, 14);
      console.log(`task at ${Math.round(k.at)} ms, ${Math.round(k.ms)} ms:`);
      for (const [name, ms] of top) console.log(`  ${String(Math.round(ms)).padStart(6)}  ${name}`);
      const own = [...k.self].sort((a, b) => b[1] - a[1]).slice(0, 6);
      console.log("  by their own time: " + own.map(([name, ms]) => `${name.slice(0, 48)} ${Math.round(ms)}`).join(", "));
    }
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
