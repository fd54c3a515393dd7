// Lighthouse (pinned in bench/lighthouse, installed by `npm ci --prefix bench/lighthouse`)
// on the served browser version, as a phone (its mobile preset: a mid-range phone on a
// slow 4G network, the CPU slowed four times, simulated): the performance score, first
// contentful paint, total blocking time and cumulative layout shift, medians of a few
// runs, each with an empty profile. Driven through Debian's chromium.
//   node bench/web/lighthouse.js [--runs N] [--web DIR]
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { startServer } = require("../../tests/web/harness.js");

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const runs = Number(option("--runs", 3));
const webDir = path.resolve(option("--web", process.env.JETFALL_WEB_DIR || path.join(__dirname, "../../build/web")));
const cli = path.join(__dirname, "../lighthouse/node_modules/lighthouse/cli/index.js");
if (!fs.existsSync(cli)) {
  console.error("Lighthouse is not installed: npm ci --prefix bench/lighthouse");
  process.exit(2);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "jetfall-lighthouse-"));
  const server = await startServer(dir, { folder: webDir });
  const results = [];
  try {
    for (let run = 0; run < runs; run++) {
      const out = path.join(dir, `report-${run}.json`);
      const flags = ["--headless=new", "--disable-gpu", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
        "--no-first-run", "--disable-background-networking", "--disable-component-update", "--mute-audio"];
      if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
      execFileSync(process.execPath, [cli, server.base, "--quiet", "--only-categories=performance", "--output=json",
        `--output-path=${out}`, `--chrome-flags=${flags.join(" ")}`, "--max-wait-for-load=90000"], {
        env: { ...process.env, CHROME_PATH: process.env.JETFALL_CHROMIUM || "/usr/bin/chromium" },
        stdio: ["ignore", "ignore", "inherit"],
      });
      const r = JSON.parse(fs.readFileSync(out, "utf8"));
      const a = r.audits;
      results.push({
        score: Math.round(r.categories.performance.score * 100),
        fcpMs: a["first-contentful-paint"].numericValue,
        tbtMs: a["total-blocking-time"].numericValue,
        cls: a["cumulative-layout-shift"].numericValue,
        lcpMs: a["largest-contentful-paint"].numericValue,
        bytes: a["total-byte-weight"].numericValue,
      });
      console.error(JSON.stringify(results[results.length - 1]));
    }
  } finally {
    await server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const m = (k) => median(results.map((x) => x[k]));
  console.log(`Lighthouse ${require("../lighthouse/node_modules/lighthouse/package.json").version}, mobile, ` +
    `medians of ${runs} runs: performance ${m("score")}, FCP ${Math.round(m("fcpMs"))} ms, ` +
    `TBT ${Math.round(m("tbtMs"))} ms, CLS ${m("cls").toFixed(3)}, LCP ${Math.round(m("lcpMs"))} ms, ` +
    `transferred ${(m("bytes") / 1048576).toFixed(2)} MB`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
