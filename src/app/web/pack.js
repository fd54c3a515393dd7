// Packs files into one download for the page (pre.js unpacks it into the game's file
// system): a little-endian 32-bit length, that many bytes of JSON listing each file's
// path and size, then the files' bytes one after the other in that order.
//   node pack.js OUT DEST=SOURCE [DEST=SOURCE...] [-EXCLUDED_DEST...]
// A SOURCE folder is packed whole under DEST (its files sorted by name); a DEST named
// after a minus is left out, whichever folder holds it.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const [out, ...entries] = process.argv.slice(2);
if (!out || entries.length === 0) {
  console.error("usage: node pack.js OUT DEST=SOURCE [DEST=SOURCE...] [-EXCLUDED_DEST...]");
  process.exit(2);
}
const excluded = new Set(entries.filter((s) => s.startsWith("-")).map((s) => s.slice(1)));
const files = [];
function add(dest, source) {
  if (excluded.has(dest)) return;
  if (fs.statSync(source).isDirectory()) {
    for (const name of fs.readdirSync(source).sort()) add(dest + "/" + name, path.join(source, name));
  } else {
    files.push({ dest, source });
  }
}
for (const entry of entries.filter((s) => !s.startsWith("-"))) {
  const at = entry.indexOf("=");
  if (at <= 0) throw new Error("not DEST=SOURCE: " + entry);
  add(entry.slice(0, at), entry.slice(at + 1));
}
const bodies = files.map((f) => fs.readFileSync(f.source));
const index = Buffer.from(JSON.stringify(files.map((f, i) => [f.dest, bodies[i].length])));
const length = Buffer.alloc(4);
length.writeUInt32LE(index.length);
fs.writeFileSync(out, Buffer.concat([length, index, ...bodies]));
