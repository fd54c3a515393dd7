// The browser version's frame rate in flight: level 16 on a phone-like device in headless
// Chromium (390 x 844 points, three device pixels a point), the astronaut kept up by a tap
// under it every quarter second. For each build given, in turn run after run, the frames
// drawn a second and the loop's own time per frame (what the page's animation frames
// leave of a frame's budget), as medians over the runs; with --slowdown N the CPU is
// slowed N times, as on a modest phone.
//   node bench/web/frame_rate.js [--runs N] [--seconds S] [--slowdown N] [--ratio R] [DIR...]
// DIR defaults to build/web. The pages are served by a throw-away score server on loopback.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { Browser } = require("../../tests/web/cdp.js");
const { startServer, firstFrame, waitFrames } = require("../../tests/web/harness.js");

const args = process.argv.slice(2);
const dirs = [];
const options = { "--runs": "5", "--seconds": "10", "--slowdown": "1", "--ratio": "3" };
for (let i = 0; i < args.length; i++) {
  if (args[i] in options) options[args[i]] = args[++i];
  else dirs.push(path.resolve(args[i]));
}
if (dirs.length === 0) dirs.push(path.resolve(process.env.JETFALL_WEB_DIR || path.join(__dirname, "../../build/web")));
const runs = Number(options["--runs"]);
const seconds = Number(options["--seconds"]);
const slowdown = Number(options["--slowdown"]);
const ratio = Number(options["--ratio"]);
const level = "?start=room0&set=lvl=16&set=obuchenie=1&seed=3";

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const stats = (page) => page.evaluate("({ ...Module.jetfallStats, at: performance.now() })");

async function measure(browser, url) {
  const page = await browser.newPage();
  await page.emulatePhone({ deviceScaleFactor: ratio });
  if (slowdown > 1) await page.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
  await page.goto(url);
  await firstFrame(page);
  await waitFrames(page, 60);
  let flying = true;
  const taps = (async () => {
    while (flying) {
      await page.tapView(300, 960, 30);
      await new Promise((r) => setTimeout(r, 220));
    }
  })();
  const a = await stats(page);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = await stats(page);
  flying = false;
  await taps;
  await page.send("Target.closeTarget", { targetId: page.targetId }).catch(() => {});
  const passes = b.passes - a.passes;
  return { fps: (1000 * passes) / (b.at - a.at), busyMs: (b.busyMs - a.busyMs) / Math.max(passes, 1) };
}

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-frame-rate-"));
  const servers = [];
  const results = dirs.map(() => []);
  try {
    for (const [d, dir] of dirs.entries()) {
      const own = path.join(scratch, `server-${d}`);
      fs.mkdirSync(own);
      servers.push(await startServer(own, { folder: dir }));
    }
    for (let run = 0; run < runs; run++) {
      for (let d = 0; d < dirs.length; d++) {
        const browser = await Browser.launch({ profileDir: path.join(scratch, `profile-${d}-${run}`) });
        try {
          const m = await measure(browser, servers[d].base + level);
          results[d].push(m);
          console.error(`${dirs[d]} run ${run + 1}: ${m.fps.toFixed(1)} f/s, ${m.busyMs.toFixed(2)} ms a frame in the loop`);
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    for (const s of servers) await s.stop();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(`level 16 in flight, 390x844 at ${ratio}x, CPU slowed ${slowdown}x, medians of ${runs} runs of ${seconds} s:`);
  console.table(
    dirs.map((dir, d) => ({
      build: dir,
      framesPerSecond: Number(median(results[d].map((m) => m.fps)).toFixed(1)),
      loopMsPerFrame: Number(median(results[d].map((m) => m.busyMs)).toFixed(2)),
    })),
  );
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
