// The page around the demo's canvas: its words, its controls and the loading of its program and files.
"use strict";

var brelvikPage = (function () {
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("brelvik");
  var notice = document.getElementById("notice");
  var again = document.getElementById("again");
  var stats = document.getElementById("stats");
  var failed = false;
  var state = document.body.dataset.state;
  // brelvik.html carries the shader folder's texts (and its program) in itself; the folder form
  // fetches them.
  var oneFile = typeof brelvikEmbeddedFiles !== "undefined";
  var openedAsFile = window.location.protocol === "file:";
  var whatToDo = oneFile
    ? "Reload the page to try again."
    : "Serve the whole folder as it was unpacked from a web server, or open brelvik.html, " +
      "the page in one file, which plays from a double-click.";
  // A failure to get a file is said with what to do about it; one in a file's content is not.
  var failedToFetch = false;

  // What the page still waits for, by name, in the order asked for: said once loading takes long.
  var waiting = [];
  function waitFor(what) { if (waiting.indexOf(what) < 0) waiting.push(what); }
  function arrived(what) {
    var index = waiting.indexOf(what);
    if (index >= 0) waiting.splice(index, 1);
  }

  // The milliseconds from the page's start to its first picture, for whoever measures the page.
  var firstPictureMs = null;
  function pictureShown() {
    if (firstPictureMs === null) firstPictureMs = performance.now();
  }

  function show(next) {
    if (failed) return;
    state = next;
    document.body.dataset.state = next;
    notice.hidden = next !== "loading" && next !== "starting";
    again.hidden = next !== "ended";
    if (next === "still") pictureShown();
    if (next === "ended") again.focus({ preventScroll: true });
  }

  function fail(description) {
    if (failed) return;
    failed = true;
    state = "failed";
    document.body.dataset.state = "failed";
    again.hidden = true;
    // The notice is all there is to see now: the rate and size that H shows are of nothing.
    stats.hidden = true;
    notice.hidden = false;
    notice.setAttribute("role", "alert");
    var text = description + (failedToFetch ? "\n\n" + whatToDo : "");
    notice.textContent = "Brelvik cannot play here.\n\n" + text;
    // Focused, so that the keys scroll a text longer than the window.
    notice.tabIndex = 0;
    notice.focus({ preventScroll: true });
    console.error("brelvik: " + text);
  }

  // Loading has a bound: past it the page says what it is still waiting for, and keeps waiting.
  var loadingBoundMs = 10000;
  var started = performance.now();
  var watch = setInterval(function () {
    if (failed || (state !== "starting" && state !== "loading")) {
      clearInterval(watch);
      return;
    }
    var seconds = Math.floor((performance.now() - started) / 1000);
    if (seconds * 1000 < loadingBoundMs) return;
    var what = waiting.length > 0 ? waiting.join(", ") : "the program to start";
    notice.textContent = "Still loading after " + seconds + " s: waiting for " + what + ".\n\n" +
      (oneFile
        ? "The browser is still compiling the page's program: a slow machine may need longer."
        : "The server is slow to answer, or has stopped: wait, reload the page, or open " +
          "brelvik.html, the page in one file, which needs no server.");
  }, 1000);

  function looksLikeHtml(response, bytes) {
    var type = (response.headers.get("content-type") || "").toLowerCase();
    if (type.indexOf("text/html") === 0) return true;
    var start = new TextDecoder().decode(bytes.subarray(0, 64)).replace(/^[\ufeff\s]+/, "");
    return /^<(!doctype html|html)/i.test(start);
  }

  function status(response) {
    return ("HTTP " + response.status + " " + response.statusText).trim();
  }

  // Every file at once; each result holds its bytes or the reason it could not be had, or says
  // that a file which may be absent is: the host has none, which is not a failure to fetch it.
  function fetchAll(paths, mayBeAbsent) {
    return Promise.all(paths.map(function (path, index) {
      var name = path.replace(/^\.\//, "");
      var optional = Boolean(mayBeAbsent && mayBeAbsent[index]);
      if (oneFile) {
        var digits = brelvikEmbeddedFiles[name];
        if (digits === undefined) {
          return Promise.resolve(optional ? { absent: true } : { reason: "brelvik.html does not hold it" });
        }
        var bytes = new Uint8Array(digits.length / 2);
        for (var i = 0; i < bytes.length; ++i) bytes[i] = parseInt(digits.substr(2 * i, 2), 16);
        return Promise.resolve({ bytes: bytes });
      }
      waitFor(name);
      return fetch(path, { cache: "no-cache" }).then(function (response) {
        if (optional && (response.status === 404 || response.status === 410)) return { absent: true };
        if (!response.ok) {
          failedToFetch = true;
          return { reason: status(response) };
        }
        return response.arrayBuffer().then(function (buffer) {
          var bytes = new Uint8Array(buffer);
          if (looksLikeHtml(response, bytes)) {
            failedToFetch = true;
            return { reason: "the server answered with an HTML page, not the " +
              (/\.keys$/.test(name) ? "keys" : "shader") + " file" };
          }
          return { bytes: bytes };
        });
      }, function (error) {
        failedToFetch = true;
        return { reason: "the server could not be reached (" + String((error && error.message) || error) + ")" };
      }).then(function (result) {
        arrived(name);
        return result;
      });
    }));
  }

  var playAgain = null;
  function offerPlayAgain(restart) { playAgain = restart; }
  again.addEventListener("click", function (event) {
    event.stopPropagation();
    if (playAgain && document.body.dataset.state === "ended") playAgain();
  });

  // Browsers go fullscreen only after a gesture: a click on the picture, or F. Escape leaves.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  }
  canvas.addEventListener("click", function () {
    if (!document.fullscreenElement) toggleFullscreen();
  });
  document.addEventListener("keydown", function (event) {
    if ((event.key === "f" || event.key === "F") && !event.ctrlKey && !event.metaKey && !event.altKey) {
      toggleFullscreen();
    }
  });

  // H shows the frames of the last second and the size they are drawn at; nothing shows otherwise.
  var shownTimes = [];
  var lastSize = "";
  function frameShown(width, height) {
    var now = performance.now();
    pictureShown();
    shownTimes.push(now);
    while (shownTimes.length > 0 && shownTimes[0] <= now - 1000) shownTimes.shift();
    lastSize = width + " \u00d7 " + height;
    if (!stats.hidden) showStats();
  }
  function showStats() {
    stats.textContent = shownTimes.length + " fps \u2014 " + (lastSize || "1920 \u00d7 1080");
  }
  document.addEventListener("keydown", function (event) {
    if (failed) return;
    if ((event.key === "h" || event.key === "H") && !event.ctrlKey && !event.metaKey && !event.altKey) {
      stats.hidden = !stats.hidden;
      if (!stats.hidden) showStats();
    }
  });

  // The folder form's program: brelvik.js, and brelvik.wasm fetched and compiled here, so that
  // each way it can fail is said in words.
  function loadProgram(module) {
    if (oneFile) {
      // Its program is the script after this one.
      waitFor("the program to start");
      return;
    }
    if (openedAsFile) {
      fail("This is the page's folder form, opened as a file (" + window.location.protocol + "//): " +
        "a browser does not let such a page read the files beside it (its program brelvik.wasm " +
        "and the shader files), so it cannot play from here.\n\nOpen brelvik.html instead, the " +
        "page in one file beside this one, which plays from a double-click; or serve this " +
        "folder from a web server and open its address.");
      return;
    }
    if (typeof WebAssembly !== "object") {
      fail("this browser runs no WebAssembly, which the demo's program needs");
      return;
    }
    waitFor("brelvik.wasm");
    var binary = fetch("brelvik.wasm", { credentials: "same-origin" }).then(function (response) {
      if (!response.ok) throw new Error("the page could not load its program brelvik.wasm: " + status(response));
      return response.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        if (looksLikeHtml(response, bytes)) {
          throw new Error("the server answered brelvik.wasm, the page's program, with an HTML page");
        }
        return bytes;
      });
    }, function (error) {
      throw new Error("the page could not load its program brelvik.wasm: the server could not be " +
        "reached (" + String((error && error.message) || error) + ")");
    });
    // Its failure is said once brelvik.js asks for it, not as a promise that nobody awaits.
    binary.catch(function () {});
    module.instantiateWasm = function (imports, receive) {
      binary.then(function (bytes) {
        arrived("brelvik.wasm");
        waitFor("the program to start");
        return WebAssembly.instantiate(bytes, imports).then(function (result) {
          receive(result.instance, result.module);
        }, function (error) {
          failedToFetch = true;
          fail("this browser cannot compile the page's program brelvik.wasm (" + String(error) +
            "): the file is damaged or cut short. Unpack the release again.");
        });
      }, function (error) {
        failedToFetch = true;
        fail(error.message);
      });
      return {};
    };
    var script = document.createElement("script");
    script.src = "brelvik.js";
    script.async = true;
    waitFor("brelvik.js");
    script.onload = function () { arrived("brelvik.js"); };
    script.onerror = function () {
      failedToFetch = true;
      // The element says only that it failed: the status says why.
      fetch(script.src, { cache: "no-cache" }).then(function (response) {
        return status(response);
      }, function (error) {
        return "the server could not be reached (" + String((error && error.message) || error) + ")";
      }).then(function (why) {
        fail("the page could not load its script brelvik.js: " + why);
      });
    };
    document.body.appendChild(script);
  }

  return { show: show, fail: fail, fetchAll: fetchAll, offerPlayAgain: offerPlayAgain,
    frameShown: frameShown, loadProgram: loadProgram, arrived: arrived,
    firstPictureMs: function () { return firstPictureMs; } };
})();

// The program's module: it draws into the page's canvas, and a failure to start it is said too.
var Module = {
  canvas: document.getElementById("brelvik"),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  onRuntimeInitialized: function () { brelvikPage.arrived("the program to start"); },
  onAbort: function (what) { brelvikPage.fail("the program stopped: " + what); },
};
// Whatever stops the page's scripts is said, not left as "Loading…" or a canvas that stopped.
window.addEventListener("error", function (event) {
  if (event.target && event.target !== window) {
    // An element's resource; brelvik.js's own handler asks the server why.
    if (event.target.tagName === "SCRIPT" && !/\/brelvik\.js$/.test(event.target.src)) {
      brelvikPage.fail("the page could not load " + event.target.src);
    }
    return;
  }
  var file = (event.filename || "").split("/").pop();
  if (file === "brelvik.js" && /SyntaxError/.test(event.message)) {
    brelvikPage.fail("the page could not run its script brelvik.js (" + event.message + "): the " +
      "server answered with something else, an HTML page perhaps. Serve the whole folder as it " +
      "was unpacked from a web server, or open brelvik.html, the page in one file.");
    return;
  }
  brelvikPage.fail("the page's script stopped: " + event.message +
    (file ? " (" + file + ", line " + event.lineno + ")" : ""));
}, true);
window.addEventListener("unhandledrejection", function (event) {
  brelvikPage.fail("the page's script stopped: " + String(event.reason && event.reason.message || event.reason));
});
brelvikPage.loadProgram(Module);
