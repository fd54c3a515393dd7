// Jetfall's service worker: the game starts and plays with no network once it has been
// opened one time. It keeps one build, the page and the files the page names by their
// content, in a cache named after that build:
// - those files are answered from the cache, and the page too, for any address of the
//   game's folder (the URL parameters choose the screen, not the files);
// - everything else (the score requests above all) goes to the network untouched and is
//   never cached: the tournament's outbox keeps the scores until the server takes them;
// - a new build is a new worker (this file changes with it), found when the page asks
//   (index.html says when): it fetches its files in the background while the old build
//   plays, takes over at once, and the old cache is deleted; the page playing keeps the
//   build it loaded, the next start runs the new one.
// The saves are in IndexedDB, which no cache change touches.
"use strict";

const BUILD = "@JETFALL_BUILD_VERSION@";
const CACHE = "jetfall-" + BUILD;
const PAGE = "./";
const FILES = [
  PAGE,
  "jetfall.js?v=@JETFALL_JS_VERSION@",
  "jetfall.wasm?v=@JETFALL_WASM_VERSION@",
  "jetfall.data?v=@JETFALL_DATA_VERSION@",
  "jetfall-more.data?v=@JETFALL_MORE_VERSION@",
  "manifest.webmanifest",
  "icon-192.png",
  "icon-512.png",
  "icon-maskable-512.png",
  "apple-touch-icon.png",
];
const scope = new URL(self.registration.scope);
const kept = new Set(FILES.map((f) => new URL(f, scope).href));
const pageUrl = new URL(PAGE, scope).href;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The files named by their content may come from the browser's own cache (the visit
    // that registered this worker has just loaded them); the others are asked past it,
    // so that a half-stale build is never kept.
    await cache.addAll(FILES.map((f) => new Request(new URL(f, scope), { cache: f.includes("?v=") ? "default" : "no-cache" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("jetfall-") && name !== CACHE) await caches.delete(name);
    }
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  let key = null;
  if (request.mode === "navigate" && url.pathname === scope.pathname) key = pageUrl;
  else if (kept.has(url.href)) key = url.href;
  if (!key) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(key);
    return hit || fetch(request);
  })());
});
