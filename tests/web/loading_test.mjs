// How the page comes to play, in Debian's chromium: brelvik.html alone from file://, and the folder
// form's every way of not loading, said in words with what to do, never an endless "Loading…".
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launch, openPage } from "./browser.mjs";
import { captureStill, psnr } from "./pictures.mjs";
import { serve } from "./static_server.mjs";
import { stateOf, pictureOf } from "./page_reading.mjs";

const webFolder = process.env.BRELVIK_WEB_FOLDER;
const capture = process.env.BRELVIK_CAPTURE;
const sourceFolder = process.env.BRELVIK_SOURCE_DIR;
if (!webFolder || !fs.existsSync(path.join(webFolder, "brelvik.html"))) {
  throw new Error(`no page built in ${webFolder}: make web-build builds it`);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "brelvik-loading-"));
let browser;

before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const open = (url, states, within = 60000) => openPage(browser, url, states, within);

// brelvik.html in a folder of its own: nothing beside it to read, as after a download.
function alone() {
  const folder = fs.mkdtempSync(path.join(scratch, "alone-"));
  fs.copyFileSync(path.join(webFolder, "brelvik.html"), path.join(folder, "brelvik.html"));
  return pathToFileURL(path.join(folder, "brelvik.html")).href;
}

test("brelvik.html alone, opened as a file, shows the capture's still and plays", { timeout: 180000 },
  async () => {
    const html = fs.readFileSync(path.join(webFolder, "brelvik.html"), "utf8");
    console.log(`brelvik.html: ${fs.statSync(path.join(webFolder, "brelvik.html")).size} bytes`);
    assert.match(html, /^<!doctype html>\n<!--\n[^]*MIT licence[^]*Copyright \(c\) 2026 The Brelvik developers[^]*-->/);
    const url = alone();
    const still = captureStill(capture, scratch, 20000, sourceFolder);
    {
      const { page, errors } = await open(`${url}?at=20000`, ["still", "failed"]);
      const notice = await page.locator("#notice").textContent();
      assert.equal(await stateOf(page), "still", notice);
      const same = psnr(await pictureOf(page), still);
      console.log(`brelvik.html?at=20000 from file://: ${same.toFixed(2)} dB against the capture`);
      assert.ok(same >= 35, `only ${same} dB from the capture's still`);
      assert.deepEqual(errors, []);
      await page.close();
    }
    const { page, errors } = await open(url, ["playing", "failed"]);
    assert.equal(await stateOf(page), "playing");
    const first = await pictureOf(page);
    await page.waitForTimeout(2500);
    assert.ok(psnr(first, await pictureOf(page)) < 30, "the picture does not move");
    assert.deepEqual(errors, []);
    await page.close();
  });

// brelvik.html carries the keys file as it carries the shaders: what it carries is what plays.
test("brelvik.html plays the keys it carries, refuses bad ones, and plays the demo's own without",
  { timeout: 180000 }, async () => {
    const oneFileText = fs.readFileSync(path.join(webFolder, "brelvik.html"), "utf8");
    const carried = /"src\/tavolune\/shaders\/tav-fractals\.keys": "([0-9a-f]+)"/;
    const keys = Buffer.from(oneFileText.match(carried)[1], "hex").toString("utf8");
    assert.equal(keys, fs.readFileSync(path.join(sourceFolder, "src/tavolune/shaders/tav-fractals.keys"), "utf8"));
    const broken = keys.replace('{"time": 3000, "value": 0.186,', '{"time": 2000, "value": 0.186,');
    assert.notEqual(broken, keys);
    const variants = [
      ["bad keys", `"src/tavolune/shaders/tav-fractals.keys": "${Buffer.from(broken).toString("hex")}"`],
      ["no keys", '"src/tavolune/shaders/no-keys": ""'],
    ];
    const still = captureStill(capture, scratch, 20000, sourceFolder);
    for (const [name, entry] of variants) {
      const folder = fs.mkdtempSync(path.join(scratch, "carried-"));
      fs.writeFileSync(path.join(folder, "brelvik.html"), oneFileText.replace(carried, entry));
      const { page, errors } = await open(`${pathToFileURL(path.join(folder, "brelvik.html")).href}?at=20000`,
        ["still", "failed"]);
      const notice = await page.locator("#notice").textContent();
      console.log(`brelvik.html with ${name}: ${JSON.stringify(notice.slice(0, 200))}`);
      if (name === "bad keys") {
        assert.equal(await stateOf(page), "failed", notice);
        const words = "./src/tavolune/shaders/tav-fractals.keys:9: the time of key 2 of " +
          "\"juliaXunit\" (2000) is not after the key before it (2500)";
        assert.ok(notice.includes(words), notice);
        assert.ok(errors.some((error) => error.includes(words)), `the console says ${errors}`);
      } else {
        assert.equal(await stateOf(page), "still", notice);
        const same = psnr(await pictureOf(page), still);
        assert.ok(same >= 35, `only ${same} dB from the capture's still`);
        assert.deepEqual(errors, []);
      }
      await page.close();
    }
  });

test("brelvik.html from file:// answers H, ?full, Play again and F as the served page does",
  { timeout: 180000 }, async () => {
    const url = alone();
    {
      const { page, errors } = await open(`${url}?from=26000&full`, ["playing", "failed"]);
      assert.equal(await stateOf(page), "playing");
      await page.keyboard.press("h");
      await page.waitForFunction(() => /^\d+ fps — 1920 × 1080$/.test(
        document.getElementById("stats").textContent), null, { timeout: 10000 });
      await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 60000 });
      assert.deepEqual(await page.evaluate(() => {
        const canvas = document.getElementById("brelvik");
        return [canvas.width, canvas.height];
      }), [1920, 1080]);
      await page.locator("#again").click();
      assert.equal(await stateOf(page), "playing");
      assert.equal(await page.locator("#again").isVisible(), false);
      assert.deepEqual(errors, []);
      await page.close();
    }
    const { page, errors } = await open(`${url}?at=0`, ["still", "failed"]);
    await page.locator("#brelvik").click();
    await page.waitForFunction(() => document.fullscreenElement?.id === "stage", null, { timeout: 10000 });
    await page.keyboard.press("f");
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 10000 });
    assert.deepEqual(errors, []);
    await page.close();
  });

const html = "<!doctype html><html><body><h1>Welcome</h1></body></html>";

test("each way the folder form cannot load is said, with what to do", { timeout: 240000 }, async () => {
  const damaged = path.join(scratch, "damaged");
  fs.cpSync(webFolder, damaged, { recursive: true });
  const wasm = fs.readFileSync(path.join(webFolder, "brelvik.wasm"));
  fs.writeFileSync(path.join(damaged, "brelvik.wasm"), wasm.subarray(0, wasm.length >> 1));
  const cases = [
    {
      name: "opened as a file",
      url: pathToFileURL(path.join(webFolder, "index.html")).href,
      words: ["opened as a file", "Open brelvik.html instead"],
    },
    {
      name: "no brelvik.wasm",
      answer: (file) => (file === "/brelvik.wasm" ? { status: 404 } : undefined),
      words: ["the page could not load its program brelvik.wasm: HTTP 404 Not Found"],
    },
    {
      name: "an HTML page for brelvik.wasm",
      answer: (file) => (file === "/brelvik.wasm" ? { type: "text/html", body: html } : undefined),
      words: ["the server answered brelvik.wasm, the page's program, with an HTML page"],
    },
    {
      name: "a brelvik.wasm cut short",
      root: damaged,
      words: ["this browser cannot compile the page's program brelvik.wasm (CompileError"],
    },
    {
      name: "no brelvik.js",
      answer: (file) => (file === "/brelvik.js" ? { status: 404 } : undefined),
      words: ["the page could not load its script brelvik.js: HTTP 404 Not Found"],
    },
    {
      name: "an HTML page for brelvik.js",
      answer: (file) => (file === "/brelvik.js" ? { type: "text/html", body: html } : undefined),
      words: ["the page could not run its script brelvik.js (", "an HTML page perhaps"],
    },
    {
      name: "no page.js",
      answer: (file) => (file === "/page.js" ? { status: 404 } : undefined),
      words: ["The page could not run its script page.js"],
      console: ["could not run page.js"],
    },
    {
      name: "an HTML page for a shader",
      answer: (file) => (file.endsWith("/triangle.vert") ? { type: "text/html", body: html } : undefined),
      words: ["Error loading file: ./src/tavolune/shaders/triangle.vert\n" +
        "Error: the server answered with an HTML page, not the shader file"],
    },
    {
      name: "an HTML page for the keys file",
      answer: (file) => (file.endsWith("/tav-fractals.keys") ? { type: "text/html", body: html } : undefined),
      words: ["Error loading file: ./src/tavolune/shaders/tav-fractals.keys\n" +
        "Error: the server answered with an HTML page, not the keys file"],
    },
    {
      // Only a server that has no keys file (404, 410) leaves the demo's own keys to play.
      name: "a keys file the server refuses",
      answer: (file) => (file.endsWith("/tav-fractals.keys") ? { status: 403 } : undefined),
      words: ["Error loading file: ./src/tavolune/shaders/tav-fractals.keys\nError: HTTP 403 Forbidden"],
    },
  ];
  for (const failure of cases) {
    const site = failure.url ? null : await serve(failure.root ?? webFolder, {}, failure.answer);
    try {
      const { page, errors } = await open(failure.url ?? site.url, ["failed", "playing"], 30000);
      const notice = await page.locator("#notice").textContent();
      console.log(`${failure.name}: ${JSON.stringify(notice)}`);
      assert.equal(await stateOf(page), "failed", failure.name);
      for (const word of failure.words) assert.ok(notice.includes(word), `${failure.name}: ${notice}`);
      // What to do: the one-file page, or a server for the folder.
      assert.ok(notice.includes("brelvik.html"), `${failure.name}: nothing to do in ${notice}`);
      for (const word of failure.console ?? failure.words) {
        assert.ok(errors.some((error) => error.includes(word)), `${failure.name}: the console says ${errors}`);
      }
      assert.equal(await page.locator("#brelvik").isVisible(), false);
      await page.close();
    } finally {
      site?.close();
    }
  }
});

test("past its bound of 10 s, loading says what it still waits for", { timeout: 120000 }, async () => {
  const site = await serve(webFolder, {},
    (file) => (file.endsWith("/tav-balls.frag") ? "stall" : undefined));
  try {
    const { page } = await open(site.url, ["loading"]);
    // Each look with the page's own clock: before the bound it says "Loading…", and only then more.
    const look = () => page.evaluate(() => [performance.now(), document.getElementById("notice").textContent]);
    let [now, said] = await look();
    const deadline = Date.now() + 30000;
    while (!said.startsWith("Still") && Date.now() < deadline) {
      assert.equal(said, "Loading…");
      await page.waitForTimeout(250);
      [now, said] = await look();
    }
    assert.ok(now >= 10000, `said at ${now} ms, before the bound`);
    console.log(`stalled: ${JSON.stringify(said)}`);
    assert.match(said, /^Still loading after 1\d s: waiting for src\/tavolune\/shaders\/tav-balls\.frag\./);
    assert.ok(said.includes("open brelvik.html"), said);
    assert.equal(await stateOf(page), "loading");
    assert.equal(await page.locator("#notice").isVisible(), true);
    await page.close();
  } finally {
    site.close();
  }
});

test("a failure takes H's rate away, and H does not bring it back over the notice", { timeout: 120000 },
  async () => {
    const site = await serve(webFolder);
    try {
      const { page } = await open(`${site.url}?from=2000`, ["playing", "failed"]);
      await page.keyboard.press("h");
      assert.equal(await page.locator("#stats").isVisible(), true);
      await page.evaluate(() => {
        document.getElementById("brelvik").getContext("webgl2")
          .getExtension("WEBGL_lose_context").loseContext();
      });
      await page.waitForFunction(() => document.body.dataset.state === "failed", null,
        { timeout: 10000 });
      assert.equal(await page.locator("#stats").isVisible(), false, "the rate stays over the notice");
      await page.keyboard.press("h");
      assert.equal(await page.locator("#stats").isVisible(), false, "H shows the rate over the notice");
      assert.equal(await page.locator("#notice").isVisible(), true);
      await page.close();
    } finally {
      site.close();
    }
  });
