// The browser version makes its large pictures a step at a time between frames: made so,
// a picture must come out as SDL2_image's loader makes it in one go, byte for byte.
// Runs the check tools/web builds beside the game (tests/web/svg_steps_check.cpp).
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const root = path.resolve(__dirname, "../..");
const check = path.join(process.env.JETFALL_WEB_BUILD || path.join(root, "build/web-build"),
  "src/app/web/jetfall_svg_steps_check.js");

test("pictures made a step at a time are the loader's, byte for byte", { skip: !fs.existsSync(check) && "no web build" }, () => {
  const cases = [
    "fon200:750x1500",      // a level's backdrop as a phone gets it
    "fonmenu5:150x300",     // the menu's, as its preview
    "zastavka:300x300",     // the splash, its strip of frames whole, as its preview
    "ikonka:97x61",         // a box of another shape than the picture's
  ];
  const out = execFileSync(process.execPath, [check, path.join(root, "assets/looks"), ...cases], { encoding: "utf8" });
  const lines = out.trim().split("\n");
  assert.equal(lines.length, cases.length, out);
  for (const line of lines) assert.match(line, /in \d{2,} steps: the same$/, line);
});
