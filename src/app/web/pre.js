// The page's side of the browser version, run before the game starts: the save folder
// kept in IndexedDB, the page hidden or shown, and the sound let out on the first touch.

// The game's files come in two packages (pack.js) the page fetches: the first, what the
// splash's first frames need, is unpacked before the game boots; the rest is unpacked when
// the game first asks for it once the first frame is up (Module.jetfallMoreIn then
// holds), or before the boot if the page asks for it (a start on another screen than the
// splash). The files are written once the game's memory is there (the runtime's preRun).

// A package being unpacked: its bytes, its list of files and the next one to write.
function JetfallPackage(buffer) {
  var bytes = new Uint8Array(buffer);
  var length = (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24)) >>> 0;
  this.bytes = bytes;
  this.index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
  this.next = 0;
  this.at = 4 + length;
}
// Writes the next files, for about ms milliseconds if given (at least one), else all of
// them; true once all are written.
JetfallPackage.prototype.unpack = function (ms) {
  var until = ms ? performance.now() + ms : Infinity;
  while (this.next < this.index.length) {
    var path = this.index[this.next][0], size = this.index[this.next][1];
    var folder = path.slice(0, path.lastIndexOf("/"));
    if (folder) FS.mkdirTree(folder);
    FS.writeFile(path, this.bytes.subarray(this.at, this.at + size), { canOwn: true });
    this.at += size;
    this.next++;
    if (performance.now() >= until) break;
  }
  return this.next >= this.index.length;
};
Module.jetfallMoreIn = false;
var jetfallMore = null;  // the rest once come, being unpacked
var jetfallBooted = false;
// Whether the rest of the files are in; a few more of them written (a few milliseconds'
// worth, the frames going on meanwhile) if they have come.
function jetfallTakeMore() {
  if (!Module.jetfallMoreIn && jetfallMore && jetfallBooted && jetfallMore.unpack(4)) {
    jetfallMore = null;
    Module.jetfallMoreIn = true;
  }
  return Module.jetfallMoreIn;
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var packages = Module["jetfallPackages"];
  if (!packages) {
    // A page of its own, which put the files in itself.
    Module.jetfallMoreIn = true;
    return;
  }
  packages.more.then(function (buffer) {
    if (!jetfallMore && !Module.jetfallMoreIn) jetfallMore = new JetfallPackage(buffer);
  }, function () {});
  addRunDependency("jetfall-files");
  Promise.all([packages.first, Module["jetfallWaitForMore"] ? packages.more : null]).then(function (got) {
    new JetfallPackage(got[0]).unpack();
    jetfallBooted = true;
    if (got[1]) {
      new JetfallPackage(got[1]).unpack();
      jetfallMore = null;
      Module.jetfallMoreIn = true;
    }
    removeRunDependency("jetfall-files");
  }, function (e) {
    console.error(e);
  });
});

// The saves are read from their database as soon as the page starts (index.html), or
// else as soon as this script runs, while the game's code is still being made ready (a
// read of IndexedDB waits for the page's busy thread at every step), and put into the save
// folder once the game's memory is there, before it boots: what the file system's own
// first sync of the folder would have put there (its every entry, as the folder is empty
// until then), in one read rather than one a file.
var jetfallSavesRead = null;  // a promise of the entries by path, or of null if unread
Module.preInit = Module.preInit || [];
Module.preInit.push(function () {
  var early = Module["jetfallSaves"];
  if (early) {
    jetfallSavesRead = early.then(function (got) {
      if (!got) return null;
      // The file system's syncs go through the same connection.
      if (!IDBFS.dbs["/saves"]) IDBFS.dbs["/saves"] = got.db;
      return got.entries;
    }, function () { return null; });
    return;
  }
  jetfallSavesRead = new Promise(function (resolve) {
    try {
      IDBFS.getDB("/saves", function (err, db) {
        if (err) return resolve(null);
        try {
          var store = db.transaction([IDBFS.DB_STORE_NAME], "readonly").objectStore(IDBFS.DB_STORE_NAME);
          var keys = store.getAllKeys(), values = store.getAll();
          values.onsuccess = function () {
            resolve(keys.result.map(function (path, i) { return [String(path), values.result[i]]; }));
          };
          values.onerror = function (e) {
            e.preventDefault();
            resolve(null);
          };
        } catch (e) {
          resolve(null);
        }
      });
    } catch (e) {
      resolve(null);
    }
  });
});
// Writes the entries as the file system's sync does; false if one could not be.
function jetfallStoreSaves(entries) {
  entries.sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
  try {
    entries.forEach(function (e) {
      var path = e[0], entry = e[1];
      if (FS.isDir(entry.mode)) FS.mkdirTree(path, entry.mode);
      else if (FS.isFile(entry.mode)) FS.writeFile(path, entry.contents, { canOwn: true });
      else return;
      FS.chmod(path, entry.mode);
      FS.utime(path, entry.timestamp, entry.timestamp);
    });
    return true;
  } catch (e) {
    console.warn("jetfall: the saves read early could not be written", e);
    return false;
  }
}
Module.preRun.push(function () {
  // SDL listens for keys on the canvas only, so a dialog's text field keeps its own.
  ENV["SDL_EMSCRIPTEN_KEYBOARD_ELEMENT"] = "#canvas";
  FS.mkdir("/saves");
  FS.mount(IDBFS, {}, "/saves");
  addRunDependency("jetfall-saves");
  function syncFolder() {
    FS.syncfs(true, function (err) {
      if (err) console.warn("jetfall: the saves could not be read", err);
      removeRunDependency("jetfall-saves");
    });
  }
  if (!jetfallSavesRead) return syncFolder();
  jetfallSavesRead.then(function (entries) {
    if (entries && jetfallStoreSaves(entries)) removeRunDependency("jetfall-saves");
    else syncFolder();
  });
});

// One copy into IndexedDB at a time; a save made during a copy starts another after it,
// so the last save is always in. Module.savesSynced counts finished copies (tests).
Module.savesSynced = 0;
var jetfallSyncing = false;
var jetfallSyncAgain = false;
Module.jetfallSyncSaves = function () {
  if (jetfallSyncing) {
    jetfallSyncAgain = true;
    return;
  }
  jetfallSyncing = true;
  FS.syncfs(false, function (err) {
    jetfallSyncing = false;
    if (err) console.warn("jetfall: the saves could not be kept", err);
    else Module.savesSynced++;
    if (jetfallSyncAgain) {
      jetfallSyncAgain = false;
      Module.jetfallSyncSaves();
    }
  });
};

Module.jetfallStarted = Module.jetfallStarted || function () {};
Module.jetfallFail = Module.jetfallFail || function (why) { console.error("jetfall: " + why); };

// A hidden page may be closed without another frame: the game saves while it is told.
function jetfallTellHidden(hidden) {
  if (runtimeInitialized && Module["_jetfall_page_hidden"]) Module["_jetfall_page_hidden"](hidden ? 1 : 0);
}
document.addEventListener("visibilitychange", function () {
  jetfallTellHidden(document.visibilityState === "hidden");
});
window.addEventListener("pagehide", function () {
  jetfallTellHidden(true);
});
// A page brought back from the browser's page cache had its game end when it was left.
window.addEventListener("pageshow", function (e) {
  if (e.persisted) location.reload();
});

// The sound's context, unless the page makes it (index.html makes it once the first
// frame is up): made before the game starts rather than when it opens its sound after the
// first frame (making it takes a while); SDL takes a context it finds there.
if (!Module["SDL2"]) {
  Module["SDL2"] = {};
  try {
    var JetfallAudioContext = window.AudioContext || window.webkitAudioContext;
    if (JetfallAudioContext) Module["SDL2"].audioContext = new JetfallAudioContext();
  } catch (e) {
    console.warn("jetfall: no sound context yet", e);
  }
}

// Browsers keep sound off until the player touches the page; SDL's own hook listens for
// touchstart, which does not count as such a touch, so the sound is also let out on
// the release of a touch, a click or a key.
function jetfallResumeAudio() {
  var sdl = Module["SDL2"];
  if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
}
["touchend", "pointerup", "mouseup", "keydown"].forEach(function (type) {
  document.addEventListener(type, jetfallResumeAudio, true);
});

// The screen stays on while a level or a tournament run is on screen: the game says when
// one starts and ends; a hidden page loses the lock (the browser drops it) and takes it
// again when shown. Where the browser has no wake lock, nothing is done.
// Module.jetfallWakeLock tells the tests where it stands: "held", "released" or "none".
Module.jetfallWakeLock = "released";
var jetfallFlying = false;
var jetfallLock = null;
var jetfallLockAsked = false;
function jetfallUpdateWakeLock() {
  if (!("wakeLock" in navigator)) {
    Module.jetfallWakeLock = "none";
    return;
  }
  var want = jetfallFlying && document.visibilityState === "visible";
  if (want && !jetfallLock && !jetfallLockAsked) {
    jetfallLockAsked = true;
    navigator.wakeLock.request("screen").then(function (lock) {
      jetfallLockAsked = false;
      jetfallLock = lock;
      Module.jetfallWakeLock = "held";
      lock.addEventListener("release", function () {
        if (jetfallLock !== lock) return;
        jetfallLock = null;
        Module.jetfallWakeLock = "released";
      });
      jetfallUpdateWakeLock();  // the flight may have ended meanwhile
    }, function (e) {
      jetfallLockAsked = false;
      console.warn("jetfall: the screen may dim: " + (e && e.message));
    });
  } else if (!want && jetfallLock) {
    var lock = jetfallLock;
    jetfallLock = null;
    Module.jetfallWakeLock = "released";
    lock.release();
  }
}
Module.jetfallFlight = function (on) {
  jetfallFlying = !!on;
  jetfallUpdateWakeLock();
};
document.addEventListener("visibilitychange", jetfallUpdateWakeLock);

// Where the view may stand on the canvas: its edges less the phone's notch and home bar,
// as the safe-area probe of the page measures them, in the canvas's own pixels (measured
// anew when the game asks for the top one, every half second).
var jetfallInsets = [0, 0, 0, 0];
function jetfallMeasureInsets() {
  var probe = document.getElementById("safe");
  var canvas = Module["canvas"];
  if (!probe || !canvas || !canvas.clientWidth) return;
  var style = getComputedStyle(probe);
  var k = canvas.width / canvas.clientWidth;
  jetfallInsets = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft].map(function (v) {
    return (parseFloat(v) || 0) * k;
  });
}
Module.jetfallInset = function (side) {
  if (side === 0) jetfallMeasureInsets();
  return jetfallInsets[side] || 0;
};
