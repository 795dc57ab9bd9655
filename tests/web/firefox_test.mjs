// The page in Debian's firefox-esr, headed under Xvfb, where it draws WebGL 2 with Mesa's llvmpipe,
// the capture's own rasteriser: served, and as brelvik.html opened from file://.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launchFirefox, openFirefoxPage } from "./firefox.mjs";
import { captureStill, differingPixels, psnr } from "./pictures.mjs";
import { serve } from "./static_server.mjs";
import { stateOf, shows, pictureOf } from "./page_reading.mjs";

const webFolder = process.env.BRELVIK_WEB_FOLDER;
const capture = process.env.BRELVIK_CAPTURE;
const sourceFolder = process.env.BRELVIK_SOURCE_DIR;
if (!webFolder || !fs.existsSync(path.join(webFolder, "brelvik.html"))) {
  throw new Error(`no page built in ${webFolder}: make web-build builds it`);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "brelvik-firefox-"));
const oneFile = pathToFileURL(path.join(webFolder, "brelvik.html")).href;
let firefox;
// A second Firefox without WebGL 2, started beside the first: each start takes seconds.
let withoutWebgl2;
let site;

before(async () => {
  [firefox, withoutWebgl2, site] = await Promise.all([
    launchFirefox(),
    launchFirefox({ "webgl.enable-webgl2": false }),
    serve(webFolder),
  ]);
});
after(async () => {
  site?.close();
  await Promise.allSettled([firefox?.close(), withoutWebgl2?.close()]);
  fs.rmSync(scratch, { recursive: true, force: true });
});

const open = (url, states, browser = firefox.browser) => openFirefoxPage(browser, url, states);

test("in Firefox a still is the capture's, served and from brelvik.html", { timeout: 240000 }, async () => {
  const times = [5000, 20000];
  const stills = Object.fromEntries(times.map((ms) => [ms, captureStill(capture, scratch, ms, sourceFolder)]));
  for (const [form, base] of [["served", site.url], ["brelvik.html", oneFile]]) {
    for (const [index, ms] of times.entries()) {
      const { page, errors } = await open(`${base}?at=${ms}`, ["still", "failed"]);
      assert.equal(await stateOf(page), "still", await page.evaluate(() => document.body.innerText));
      const shown = await pictureOf(page);
      const same = psnr(shown, stills[ms]);
      const other = psnr(shown, stills[times[1 - index]]);
      const differing = differingPixels(shown, stills[ms]);
      console.log(`${form} ?at=${ms}: ${same.toFixed(2)} dB, ${differing} of ${shown.width * shown.height} ` +
        `pixels differ from the capture's; ${other.toFixed(2)} dB against the still of ${times[1 - index]}`);
      // Firefox draws with llvmpipe, as the capture does: the same picture, near enough bit for bit.
      assert.ok(same >= 50, `only ${same} dB from the capture's still`);
      assert.ok(differing <= shown.width * shown.height / 1000, `${differing} pixels differ`);
      assert.ok(same - other >= 15, `${same} dB against its own still, ${other} against another`);
      assert.deepEqual(errors, []);
      await page.close();
    }
  }
});

test("in Firefox the served folder's keys file drives the fractals as it drives the capture",
  { timeout: 180000 }, async () => {
    const edited = path.join(scratch, "keys-edited");
    fs.cpSync(webFolder, edited, { recursive: true });
    const keysFile = path.join(edited, "src/tavolune/shaders/tav-fractals.keys");
    const keys = fs.readFileSync(keysFile, "utf8");
    const editedKeys = keys.replace('{"time": 8500, "value": 0.329,', '{"time": 8500, "value": -0.6,');
    assert.notEqual(editedKeys, keys);
    fs.writeFileSync(keysFile, editedKeys);
    const own = captureStill(capture, scratch, 20000, edited);
    const shipped = captureStill(capture, scratch, 20000, sourceFolder);
    const editedSite = await serve(edited);
    try {
      const { page, errors } = await open(`${editedSite.url}?at=20000`, ["still", "failed"]);
      assert.equal(await stateOf(page), "still", await page.evaluate(() => document.body.innerText));
      const shown = await pictureOf(page);
      const same = psnr(shown, own);
      const other = psnr(shown, shipped);
      const differing = differingPixels(shown, own);
      console.log(`edited keys ?at=20000: ${same.toFixed(2)} dB, ${differing} pixels differ from the ` +
        `capture's; ${other.toFixed(2)} dB against the shipped keys' still`);
      assert.ok(same >= 50, `only ${same} dB from the capture's still`);
      assert.ok(differing <= shown.width * shown.height / 1000, `${differing} pixels differ`);
      assert.ok(same - other >= 15, `${same} dB against its own still, ${other} against the shipped`);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      editedSite.close();
    }
  });

test("in Firefox it plays, ends with Play again, which plays from 0, served and from brelvik.html",
  { timeout: 240000 }, async () => {
    for (const [form, base] of [["served", site.url], ["brelvik.html", oneFile]]) {
      // Five seconds before the end: a loaded machine may take seconds over one look.
      const { page, errors } = await open(`${base}?from=25000`, ["playing", "failed"]);
      assert.equal(await stateOf(page), "playing", form);
      const first = await pictureOf(page);
      await page.waitForFunction(() => document.body.dataset.state === "ended", { timeout: 60000 });
      assert.ok(psnr(first, await pictureOf(page)) < 30, `${form}: the picture did not move`);
      assert.equal(await shows(page, "again"), true);
      await page.click("#again");
      await page.waitForFunction(() => document.body.dataset.state === "playing", { timeout: 10000 });
      assert.equal(await shows(page, "again"), false);
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

test("in Firefox H shows the rate and the size, which ?full keeps whole and ?full=0 does not",
  { timeout: 180000 }, async () => {
    for (const [query, full] of [["&full", true], ["", false], ["&full=0", false]]) {
      const { page, errors } = await open(`${site.url}?from=2000${query}`, ["playing", "failed"]);
      const canvasSize = () => page.evaluate(() => {
        const canvas = document.getElementById("brelvik");
        return `${canvas.width} × ${canvas.height}`;
      });
      assert.equal(await shows(page, "stats"), false, "nothing shows before H");
      if (full) {
        await new Promise((done) => setTimeout(done, 3000));
        assert.equal(await canvasSize(), "1920 × 1080");
      } else {
        await page.waitForFunction(() => document.getElementById("brelvik").width < 1920,
          { timeout: 30000 });
      }
      await page.keyboard.press("h");
      await page.waitForFunction(() => /^\d+ fps — \d+ × \d+$/.test(
        document.getElementById("stats").textContent), { timeout: 10000 });
      const text = await page.evaluate(() => document.getElementById("stats").textContent);
      assert.ok(text.endsWith(await canvasSize()), `${text} against the canvas's ${await canvasSize()}`);
      console.log(`?from=2000${query}: H shows ${JSON.stringify(text)}`);
      await page.keyboard.press("h");
      assert.equal(await shows(page, "stats"), false);
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

test("in Firefox each failure is said in words", { timeout: 180000 }, async () => {
  const missing = path.join(scratch, "missing");
  fs.cpSync(webFolder, missing, { recursive: true });
  fs.rmSync(path.join(missing, "src/tavolune/shaders/tav-balls.frag"));
  const missingSite = await serve(missing);
  const htmlSite = await serve(webFolder, {},
    (file) => (file === "/brelvik.wasm" ? { type: "text/html", body: "<!doctype html><p>Welcome</p>" } : undefined));
  const damaged = path.join(scratch, "damaged");
  fs.cpSync(webFolder, damaged, { recursive: true });
  const wasm = fs.readFileSync(path.join(webFolder, "brelvik.wasm"));
  fs.writeFileSync(path.join(damaged, "brelvik.wasm"), wasm.subarray(0, wasm.length >> 1));
  const damagedSite = await serve(damaged);
  const badKeys = path.join(scratch, "bad-keys");
  fs.cpSync(webFolder, badKeys, { recursive: true });
  const keysFile = path.join(badKeys, "src/tavolune/shaders/tav-fractals.keys");
  fs.writeFileSync(keysFile, fs.readFileSync(keysFile, "utf8").replace('"version": 1', '"version": 3'));
  const badKeysSite = await serve(badKeys);
  const cases = [
    {
      name: "a brelvik.wasm cut short",
      url: damagedSite.url,
      words: ["this browser cannot compile the page's program brelvik.wasm (CompileError", "open brelvik.html"],
    },
    {
      name: "a server that answers with an HTML page",
      url: htmlSite.url,
      words: ["the server answered brelvik.wasm, the page's program, with an HTML page", "open brelvik.html"],
    },
    {
      name: "a missing shader",
      url: missingSite.url,
      words: ["Error loading file: ./src/tavolune/shaders/tav-balls.frag\nError: HTTP 404 Not Found",
        "open brelvik.html"],
    },
    {
      name: "the folder form opened as a file",
      url: pathToFileURL(path.join(webFolder, "index.html")).href,
      words: ["opened as a file", "Open brelvik.html instead"],
    },
    {
      name: "a keys file of another version",
      url: badKeysSite.url,
      words: ["./src/tavolune/shaders/tav-fractals.keys:2: version 3 is not known (this build " +
        "reads versions 1 and 2)"],
    },
    { name: "a bad address", url: `${oneFile}?at=+5`, words: ["?at= wants a time", "not \"+5\""] },
    {
      name: "no WebGL 2",
      url: oneFile,
      browser: withoutWebgl2.browser,
      words: ["this browser offers no WebGL 2"],
    },
  ];
  try {
    for (const failure of cases) {
      const { page, errors } = await open(failure.url, ["failed", "playing", "still"],
        failure.browser);
      const notice = await page.evaluate(() => document.getElementById("notice").textContent);
      console.log(`${failure.name}: ${JSON.stringify(notice.slice(0, 200))}`);
      assert.equal(await stateOf(page), "failed", failure.name);
      for (const word of failure.words) {
        assert.ok(notice.includes(word), `${failure.name}: the page says ${notice}`);
        assert.ok(errors.some((error) => error.includes(word)), `${failure.name}: the console says ${errors}`);
      }
      assert.equal(await shows(page, "notice"), true);
      assert.equal(await shows(page, "brelvik"), false);
      await page.close();
    }
  } finally {
    for (const server of [missingSite, htmlSite, damagedSite, badKeysSite]) server.close();
  }
});
