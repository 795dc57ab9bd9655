// The page around the demo's canvas: its words, its controls and the loading of its program and files.
"use strict";

var brelvikPage = (function () {
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("brelvik");
  var notice = document.getElementById("notice");
  var again = document.getElementById("again");
  var stats = document.getElementById("stats");
  var slowNote = document.getElementById("slow");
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

  // The release's video, which a viewer may keep beside the page (or beside the page's folder): the
  // way out where the page cannot play, or plays slowly. Its name carries the release's version,
  // which the page's tests hold against the project's. Only the page that cannot play looks for
  // it, to link it.
  var video = (function () {
    var name = "brelvik-1.0.0-1080p60.mp4";
    var places = [name, "../" + name];
    var result;
    var waiting = [];
    function settle(found) {
      result = { found: found };
      waiting.forEach(function (then) { then(found); });
      waiting = [];
    }
    // Served, the host says whether the file is there. A page opened as a file cannot ask without
    // an error on the browser's console for a file that is not there: it names the video.
    function look(index) {
      if (index >= places.length || openedAsFile) {
        settle(null);
        return;
      }
      fetch(places[index], { method: "HEAD", cache: "no-cache" }).then(function (response) {
        var there = response.ok && !/text\/html/i.test(response.headers.get("content-type") || "");
        if (there) settle(places[index]); else look(index + 1);
      }, function () { look(index + 1); });
    }
    return {
      name: name,
      // Calls back once with the video's address relative to the page, or null.
      find: function (then) {
        if (result) {
          then(result.found);
          return;
        }
        waiting.push(then);
        if (waiting.length === 1) look(0);
      },
    };
  })();

  // Where even the smallest drawing size stays far below the display's rate for a few seconds,
  // one line says that the video plays better. The display's rate is counted by animation frames
  // of the page's own, which come at the display's pace whatever the drawing costs.
  var slowness = (function () {
    var smallestWidth = 480;  // the last rung of src/playback/drawing_size_ladder.hpp
    var slowSeconds = 4;
    var displayFrames = [];
    var shownFrames = [];
    var slowSince = null;
    var said = false;
    var counting = false;
    function countDisplay(now) {
      displayFrames.push(now);
      while (displayFrames.length > 0 && displayFrames[0] <= now - 1000) displayFrames.shift();
      counting = state === "playing" && !said;
      if (counting) requestAnimationFrame(countDisplay);
    }
    // The video is named, not looked for: a page that plays asks its host for nothing more, and
    // a host without it would answer with an error on the browser's console.
    function say() {
      said = true;
      if (failed) return;
      slowNote.textContent = "This machine draws the demo slowly, even at its smallest size. The " +
        "video plays it smoothly: " + video.name + ", from the same release.";
      slowNote.hidden = false;
    }
    return {
      frame: function (now, width) {
        if (said) return;
        if (!counting) {
          counting = true;
          displayFrames = [];
          shownFrames = [];
          slowSince = null;
          requestAnimationFrame(countDisplay);
        }
        shownFrames.push(now);
        while (shownFrames.length > 0 && shownFrames[0] <= now - 1000) shownFrames.shift();
        // Half the display's rate is far below it; a display is taken to run at 50 Hz at least.
        var display = Math.max(displayFrames.length, 50);
        var slow = width <= smallestWidth && shownFrames.length < display / 2;
        if (!slow) {
          slowSince = null;
        } else if (slowSince === null) {
          slowSince = now;
        } else if (now - slowSince >= slowSeconds * 1000) {
          say();
        }
      },
    };
  })();

  // The end of a run shows the last bright moment that it drew, dimmed behind Play again: the
  // demo's own last frame is its fade's near black. A frame is looked at twice a second, its
  // brightness read from a copy of 32 x 18 pixels; none bright enough leaves a title card alone.
  var ending = (function () {
    var element = document.getElementById("ending");
    var still = document.getElementById("ending-still");
    var probe = document.createElement("canvas");
    probe.width = 32;
    probe.height = 18;
    var probeContext = probe.getContext("2d", { willReadFrequently: true });
    var lookedAt = -Infinity;
    var kept = false;
    // Of 255, the mean of red, green and blue over the frame.
    var brightEnough = 24;
    return {
      set hidden(value) { element.hidden = value; },
      clear: function () {
        kept = false;
        lookedAt = -Infinity;
        element.classList.remove("with-still");
      },
      // Called while the frame just drawn is still the canvas's drawing buffer.
      offer: function (now) {
        if (now - lookedAt < 500 || !probeContext) return;
        lookedAt = now;
        try {
          probeContext.drawImage(canvas, 0, 0, probe.width, probe.height);
          var pixels = probeContext.getImageData(0, 0, probe.width, probe.height).data;
          var sum = 0;
          for (var i = 0; i < pixels.length; i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
          if (sum / (probe.width * probe.height * 3) < brightEnough) return;
          still.width = canvas.width;
          still.height = canvas.height;
          still.getContext("2d").drawImage(canvas, 0, 0);
          kept = true;
        } catch (error) {
          probeContext = null;  // a canvas that cannot be read: the title card alone
        }
      },
      show: function () {
        element.classList.toggle("with-still", kept);
        element.hidden = false;
      },
    };
  })();

  // The milliseconds from the page's start to its first picture, for whoever measures the page.
  var firstPictureMs = null;
  function pictureShown() {
    if (firstPictureMs === null) firstPictureMs = performance.now();
  }

  // Until the first frame of a run is on the screen, a word and a moving mark say that it comes:
  // a slow machine takes seconds over it.
  var framesThisRun = 0;
  function show(next) {
    if (failed) return;
    state = next;
    document.body.dataset.state = next;
    if (next === "playing") {
      framesThisRun = 0;
      notice.textContent = "Starting\u2026";
      notice.hidden = false;
      ending.hidden = true;
      ending.clear();
    } else {
      notice.hidden = next !== "loading" && next !== "starting";
    }
    again.hidden = next !== "ended";
    if (next === "still") pictureShown();
    if (next === "ended") {
      ending.show();
      again.focus({ preventScroll: true });
    }
  }

  // The ways out of a dead end, each a line of words and, where there is one, a link.
  function appendWays(element, ways) {
    ways.forEach(function (way) {
      element.appendChild(document.createTextNode("\n\u2022 " + way.text));
      if (way.link) {
        var link = document.createElement("a");
        link.href = way.link.href;
        link.textContent = way.link.text;
        element.appendChild(link);
        if (way.after) element.appendChild(document.createTextNode(way.after));
      }
    });
  }

  function fail(description, ways) {
    if (failed) return;
    failed = true;
    state = "failed";
    document.body.dataset.state = "failed";
    again.hidden = true;
    ending.hidden = true;
    slowNote.hidden = true;
    // The notice is all there is to see now: the rate and size that H shows are of nothing.
    stats.hidden = true;
    notice.hidden = false;
    notice.setAttribute("role", "alert");
    var text = description + (failedToFetch ? "\n\n" + whatToDo : "");
    if (ways) {
      notice.textContent = "Brelvik cannot play here: " + text + "\n\nTry:";
      appendWays(notice, ways);
      text = notice.textContent;
    } else {
      notice.textContent = "Brelvik cannot play here.\n\n" + text;
    }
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
    // The notice goes once this frame is composited, at the next animation frame.
    if (++framesThisRun === 1 && state === "playing") {
      requestAnimationFrame(function () {
        if (state === "playing") notice.hidden = true;
      });
    }
    ending.offer(now);
    slowness.frame(now, width);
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

  // The no-WebGL-2 dead end, said before any of the program is fetched: what to try instead.
  function failWithoutWebgl2() {
    video.find(function (found) {
      fail("this browser offers no WebGL 2, which the demo draws with.", [
        { text: "another browser: a recent Firefox, Chrome, Edge or Safari draws it" },
        { text: "turning on graphics acceleration (hardware acceleration) in this browser's " +
          "settings, then reloading this page" },
        found
          ? { text: "the video of the demo, which plays in any browser or player: ",
            link: { href: found, text: video.name }, after: "" }
          : { text: "the video of the demo, " + video.name + ", from the same release as this " +
            "page: it plays in any browser or player" },
      ]);
    });
  }

  function hasWebgl2() {
    var probe = document.createElement("canvas");
    var context = null;
    try {
      context = probe.getContext("webgl2");
    } catch (error) {
      context = null;
    }
    if (!context) return false;
    // The probe's context goes at once: the demo's canvas makes its own.
    var lose = context.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return true;
  }

  return { show: show, fail: fail, failWithoutWebgl2: failWithoutWebgl2, hasWebgl2: hasWebgl2, fetchAll: fetchAll, offerPlayAgain: offerPlayAgain,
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
if (brelvikPage.hasWebgl2()) {
  brelvikPage.loadProgram(Module);
} else {
  brelvikPage.failWithoutWebgl2();
}
