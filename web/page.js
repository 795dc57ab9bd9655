// The page around the demo's canvas: its words, its controls and the fetching of the shader files.
"use strict";

var brelvikPage = (function () {
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("brelvik");
  var notice = document.getElementById("notice");
  var again = document.getElementById("again");
  var stats = document.getElementById("stats");
  var failed = false;

  function show(state) {
    if (failed) return;
    document.body.dataset.state = state;
    notice.hidden = state !== "loading" && state !== "starting";
    again.hidden = state !== "ended";
    if (state === "ended") again.focus({ preventScroll: true });
  }

  function fail(description) {
    if (failed) return;
    failed = true;
    document.body.dataset.state = "failed";
    again.hidden = true;
    notice.hidden = false;
    notice.setAttribute("role", "alert");
    notice.textContent = "Brelvik cannot play here.\n\n" + description;
    // Focused, so that the keys scroll a text longer than the window.
    notice.tabIndex = 0;
    notice.focus({ preventScroll: true });
    console.error("brelvik: " + description);
  }

  // Every file at once; each result holds its bytes or the reason it could not be had.
  function fetchAll(paths) {
    return Promise.all(paths.map(function (path) {
      return fetch(path, { cache: "no-cache" }).then(function (response) {
        if (!response.ok) {
          return { reason: ("HTTP " + response.status + " " + response.statusText).trim() };
        }
        return response.arrayBuffer().then(function (buffer) {
          return { bytes: new Uint8Array(buffer) };
        });
      }, function (error) {
        return { reason: String((error && error.message) || error) };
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
    shownTimes.push(now);
    while (shownTimes.length > 0 && shownTimes[0] <= now - 1000) shownTimes.shift();
    lastSize = width + " \u00d7 " + height;
    if (!stats.hidden) showStats();
  }
  function showStats() {
    stats.textContent = shownTimes.length + " fps \u2014 " + (lastSize || "1920 \u00d7 1080");
  }
  document.addEventListener("keydown", function (event) {
    if ((event.key === "h" || event.key === "H") && !event.ctrlKey && !event.metaKey && !event.altKey) {
      stats.hidden = !stats.hidden;
      if (!stats.hidden) showStats();
    }
  });

  return { show: show, fail: fail, fetchAll: fetchAll, offerPlayAgain: offerPlayAgain,
    frameShown: frameShown };
})();

// The program's module: it draws into the page's canvas, and a failure to start it is said too.
var Module = {
  canvas: document.getElementById("brelvik"),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  onAbort: function (what) { brelvikPage.fail("the program stopped: " + what); },
};
window.addEventListener("error", function (event) {
  if (event.target && event.target.tagName === "SCRIPT") {
    brelvikPage.fail("the page could not load " + event.target.src);
  }
}, true);
