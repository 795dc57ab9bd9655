// The page's dead ends in Debian's chromium, headless: without WebGL 2 it names what to try and
// links the video beside it; a word stays until the first frame; on software rendering, slow even
// at its smallest size, one line suggests the video; the end shows a picture behind Play again.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, loadPage, openPage as open } from "./browser.mjs";
import {
  checkWaysOut, checkWordUntilTheFirstFrame, folderWithVideo, meanBrightness, noteNoticeChanges,
  readEnding, readNotice, readStart, videoName,
} from "./dead_ends.mjs";
import { serve } from "./static_server.mjs";
import { stateOf, pictureOf } from "./page_reading.mjs";

const webFolder = process.env.BRELVIK_WEB_FOLDER;
const sourceFolder = process.env.BRELVIK_SOURCE_DIR;
if (!webFolder || !fs.existsSync(path.join(webFolder, "brelvik.wasm"))) {
  throw new Error(`no page built in ${webFolder}: make web-build builds it`);
}
const video = videoName(sourceFolder);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "brelvik-dead-ends-"));
let browser;
let site;

before(async () => {
  browser = await launch();
  site = await serve(webFolder);
});
after(async () => {
  site?.close();
  await browser?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

test("without WebGL 2 the page names what to try, the video linked where it lies beside the page",
  { timeout: 120000 }, async () => {
    const without = await launch(["--disable-webgl2"]);
    const beside = await serve(folderWithVideo(webFolder, scratch, "with-video", video));
    try {
      for (const [name, url, linked] of [["the video beside", beside.url, true],
        ["no video beside", site.url, false]]) {
        const { page, errors } = await open(without, url, ["failed", "playing", "still"]);
        assert.equal(await stateOf(page), "failed", name);
        const said = await page.evaluate(readNotice);
        console.log(`${name}: ${JSON.stringify(said.notice)}`);
        checkWaysOut(said, video, linked);
        assert.equal(said.visible, true);
        assert.ok(errors.some((error) => error.includes("offers no WebGL 2")), `${errors}`);
        if (linked) {
          // The link leads to the file beside the page.
          const href = await page.locator("#notice a").evaluate((a) => a.href);
          assert.equal(href, new URL(video, url).href);
        }
        await page.close();
      }
    } finally {
      beside.close();
      await without.close();
    }
  });

test("a word and a moving mark stay on screen until the first frame", { timeout: 120000 },
  async () => {
    const { page } = await loadPage(browser, site.url, (tab) => tab.addInitScript(noteNoticeChanges));
    const mark = await page.evaluate(() => getComputedStyle(
      document.getElementById("notice"), "::after").animationName);
    assert.equal(mark, "progress");
    await page.waitForFunction(() => typeof brelvikPage === "object" && brelvikPage.firstPictureMs() !== null &&
      document.getElementById("notice").hidden, null, { timeout: 60000 });
    const start = await page.evaluate(readStart);
    console.log(`start: ${JSON.stringify(start)}`);
    checkWordUntilTheFirstFrame(start);
    await page.close();
  });

test("where even the smallest size stays far below the display's rate, one line suggests the video",
  { timeout: 150000 }, async () => {
    const beside = await serve(folderWithVideo(webFolder, scratch, "slow-with-video", video));
    try {
      const { page, errors } = await open(browser, beside.url, ["playing", "failed"]);
      await page.waitForFunction(() => !document.getElementById("slow").hidden, null,
        { timeout: 28000 });
      const line = await page.evaluate(() => {
        const slow = document.getElementById("slow");
        return { text: slow.textContent, link: slow.querySelector("a")?.getAttribute("href") };
      });
      console.log(`slow: ${JSON.stringify(line)}`);
      assert.equal(line.text, "This machine draws the demo slowly, even at its smallest size. " +
        `The video plays it smoothly: ${video}, from the same release.`);
      assert.equal(line.link, undefined, "a page that plays asks its host for nothing more");
      // Said at the smallest size, as H shows it.
      await page.keyboard.press("h");
      const stats = await page.locator("#stats").textContent();
      assert.ok(stats.includes("480 \u00d7 270"), stats);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      beside.close();
    }
  });

test("the end shows the last bright moment behind Play again, or a title card", { timeout: 150000 },
  async () => {
    for (const [name, from, still] of [["from 24 s", 24000, true], ["from the last frame", 29999, false]]) {
      const { page } = await open(browser, `${site.url}?from=${from}`, ["ended", "failed"], 90000);
      const ending = await page.evaluate(readEnding);
      const shot = await pictureOf(page);
      const brightness = meanBrightness(shot);
      console.log(`${name}: ${JSON.stringify(ending)}, mean ${brightness.toFixed(1)}`);
      assert.equal(ending.state, "ended", name);
      assert.equal(ending.shown, true, name);
      assert.equal(ending.again, true, name);
      assert.equal(ending.title, "Brelvik");
      assert.equal(ending.still, still, name);
      // Not the fade's near black: a picture, or the card's gradient and title.
      assert.ok(brightness > (still ? 12 : 4), `${name}: mean ${brightness}`);
      await page.click("#again");
      await page.waitForFunction(() => document.body.dataset.state === "playing");
      assert.equal(await page.evaluate(() => document.getElementById("ending").hidden), true);
      await page.close();
    }
  });
