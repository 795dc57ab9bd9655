// What the page's dead ends must say and show, for each browser's test of them: the ways out of a
// browser without WebGL 2, a word until the first frame, and the end behind Play again.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

// The release's video, by the name that make release gives it.
export function videoName(sourceFolder) {
  const lists = fs.readFileSync(path.join(sourceFolder, "CMakeLists.txt"), "utf8");
  const version = /project\(brelvik VERSION ([0-9.]+)/.exec(lists)[1];
  return `brelvik-${version}-1080p60.mp4`;
}

// A copy of the page's folder, with a file of the video's name beside its index.html or not.
export function folderWithVideo(webFolder, scratch, name, video) {
  const root = path.join(scratch, name);
  fs.cpSync(webFolder, root, { recursive: true });
  if (video) fs.writeFileSync(path.join(root, video), "not a real video: the host only has to have it");
  return root;
}

// The notice of a browser without WebGL 2: the words, what to try, and the video linked or named.
export function checkWaysOut(said, video, linked) {
  const { notice, links } = said;
  for (const words of ["Brelvik cannot play here: this browser offers no WebGL 2", "Try:",
    "another browser", "graphics acceleration", video]) {
    assert.ok(notice.includes(words), `"${words}" in ${JSON.stringify(notice)}`);
  }
  if (linked) {
    assert.deepEqual(links, [{ text: video, href: video }], JSON.stringify(links));
  } else {
    assert.deepEqual(links, []);
    assert.ok(notice.includes(`${video}, from the same release`), notice);
  }
}

// In the page: the notice's text and its links, as the viewer sees them.
export function readNotice() {
  const notice = document.getElementById("notice");
  return {
    notice: notice.textContent,
    links: Array.from(notice.querySelectorAll("a")).map((a) => ({
      text: a.textContent, href: a.getAttribute("href"),
    })),
    visible: !notice.hidden && notice.getClientRects().length > 0,
  };
}

// Run in the page before its own scripts: notes each time the notice is hidden or shown, with the
// page's clock, in window.noticeChanges.
export function noteNoticeChanges() {
  window.noticeChanges = [];
  new MutationObserver((changes) => {
    for (const change of changes) {
      if (change.target.id !== "notice" || change.attributeName !== "hidden") continue;
      window.noticeChanges.push({ at: performance.now(), hidden: change.target.hidden });
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["hidden"] });
}

// In the page, once it plays: its first frame's time, the notice's changes and how it is now.
export function readStart() {
  const notice = document.getElementById("notice");
  return {
    firstFrameMs: brelvikPage.firstPictureMs(),
    changes: window.noticeChanges,
    text: notice.textContent,
    hidden: notice.hidden,
  };
}

// The notice, "Loading…" and then "Starting…" with its moving mark, went only once the first
// frame was drawn, and is gone now.
export function checkWordUntilTheFirstFrame(start) {
  assert.notEqual(start.firstFrameMs, null, "no frame was drawn");
  const hidden = start.changes.filter((change) => change.hidden);
  assert.ok(hidden.length > 0, `the notice never went: ${JSON.stringify(start)}`);
  assert.ok(hidden[0].at >= start.firstFrameMs,
    `the notice went at ${hidden[0].at} ms, before the first frame at ${start.firstFrameMs} ms`);
  assert.equal(start.hidden, true, "the word stays over the picture");
}

// The mean of red, green and blue over a decoded PNG.
export function meanBrightness(png) {
  let sum = 0;
  for (let i = 0; i < png.data.length; i += 4) sum += png.data[i] + png.data[i + 1] + png.data[i + 2];
  return sum / (png.width * png.height * 3);
}

// In the page at its end: what shows behind Play again.
export function readEnding() {
  const ending = document.getElementById("ending");
  const again = document.getElementById("again");
  return {
    state: document.body.dataset.state,
    shown: !ending.hidden && ending.getClientRects().length > 0,
    still: ending.classList.contains("with-still"),
    title: ending.querySelector("h1").textContent,
    again: !again.hidden && again.getClientRects().length > 0,
  };
}
