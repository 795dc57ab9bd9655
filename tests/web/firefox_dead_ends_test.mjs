// The page's dead ends in Debian's firefox-esr, headed under Xvfb: without WebGL 2 (as the pref
// turns it off) it names what to try and links the video beside it; a word stays until the first
// frame; the end shows the last bright moment behind Play again.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launchFirefox, loadFirefoxPage, openFirefoxPage } from "./firefox.mjs";
import {
  checkWaysOut, checkWordUntilTheFirstFrame, folderWithVideo, noteNoticeChanges, readEnding,
  readNotice, readStart, videoName,
} from "./dead_ends.mjs";
import { serve } from "./static_server.mjs";
import { stateOf } from "./page_reading.mjs";

const webFolder = process.env.BRELVIK_WEB_FOLDER;
const sourceFolder = process.env.BRELVIK_SOURCE_DIR;
if (!webFolder || !fs.existsSync(path.join(webFolder, "brelvik.wasm"))) {
  throw new Error(`no page built in ${webFolder}: make web-build builds it`);
}
const video = videoName(sourceFolder);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "brelvik-firefox-dead-ends-"));
let firefox;
let withoutWebgl2;
let site;
let beside;

before(async () => {
  [firefox, withoutWebgl2, site, beside] = await Promise.all([
    launchFirefox(),
    launchFirefox({ "webgl.enable-webgl2": false }),
    serve(webFolder),
    serve(folderWithVideo(webFolder, scratch, "with-video", video)),
  ]);
});
after(async () => {
  site?.close();
  beside?.close();
  await Promise.allSettled([firefox?.close(), withoutWebgl2?.close()]);
  fs.rmSync(scratch, { recursive: true, force: true });
});

// The page in a tab, as every Firefox test opens it; Firefox under Xvfb takes longer to start.
const open = async (browser, url, states) => (await openFirefoxPage(browser, url, states, 90000)).page;

test("without WebGL 2 the page names what to try, the video linked where it lies beside the page",
  { timeout: 120000 }, async () => {
    for (const [name, url, linked] of [["the video beside", beside.url, true],
      ["no video beside", site.url, false]]) {
      const page = await open(withoutWebgl2.browser, url, ["failed", "playing", "still"]);
      assert.equal(await stateOf(page), "failed", name);
      const said = await page.evaluate(readNotice);
      console.log(`${name}: ${JSON.stringify(said.notice)}`);
      checkWaysOut(said, video, linked);
      assert.equal(said.visible, true);
      await page.close();
    }
  });

test("a word stays on screen until the first frame, and the end shows a picture behind Play again",
  { timeout: 150000 }, async () => {
    const { page } = await loadFirefoxPage(firefox.browser, `${site.url}?from=24000`,
      (tab) => tab.evaluateOnNewDocument(noteNoticeChanges));
    await page.waitForFunction(() => typeof brelvikPage === "object" &&
      brelvikPage.firstPictureMs() !== null && document.getElementById("notice").hidden,
    { timeout: 60000 });
    const start = await page.evaluate(readStart);
    console.log(`start: ${JSON.stringify(start)}`);
    checkWordUntilTheFirstFrame(start);
    await page.waitForFunction(() => document.body.dataset.state === "ended", { timeout: 60000 });
    const ending = await page.evaluate(readEnding);
    console.log(`ending: ${JSON.stringify(ending)}`);
    assert.deepEqual(ending, { state: "ended", shown: true, still: true, title: "Brelvik", again: true });
    await page.close();
  });
