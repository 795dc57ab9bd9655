// The browser edition in a real browser: Debian's chromium, headless, on its software WebGL 2.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { PNG } from "pngjs";
import { launch } from "./browser.mjs";
import { serve } from "./static_server.mjs";

const webFolder = process.env.BRELVIK_WEB_FOLDER;
const capture = process.env.BRELVIK_CAPTURE;
const sourceFolder = process.env.BRELVIK_SOURCE_DIR;
if (!webFolder || !fs.existsSync(path.join(webFolder, "brelvik.wasm"))) {
  throw new Error(`no page built in ${webFolder}: make web-build builds it`);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "brelvik-page-"));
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

// A copy of the built folder with its shader files changed: a text to write, or null to remove.
function changedFolder(name, changes) {
  const root = path.join(scratch, name);
  fs.cpSync(webFolder, root, { recursive: true });
  for (const [file, content] of Object.entries(changes)) {
    const target = path.join(root, "src/tavolune/shaders", file);
    if (content === null) fs.rmSync(target);
    else fs.writeFileSync(target, content);
  }
  return root;
}

// Opens the page and waits until it shows one of the states; what its console said is kept.
async function open(url, states, within = 60000, context = browser) {
  const page = await context.newPage({ viewport: { width: 1920, height: 1080 } });
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction((wanted) => wanted.includes(document.body.dataset.state), states,
    { timeout: within });
  return { page, errors };
}

async function pixels(page) {
  return PNG.sync.read(await page.screenshot());
}

// Over the red, green and blue of every pixel.
function psnr(a, b) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let sum = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    for (let c = 0; c < 3; ++c) sum += (a.data[i + c] - b.data[i + c]) ** 2;
  }
  const mean = sum / (a.width * a.height * 3);
  return mean === 0 ? Infinity : 10 * Math.log10((255 * 255) / mean);
}

function captureStill(ms) {
  const file = path.join(scratch, `capture-${ms}.png`);
  execFileSync(capture, ["--at", String(ms), "--size", "1920x1080", "--out", file],
    { cwd: sourceFolder, stdio: ["ignore", "ignore", "inherit"] });
  return PNG.sync.read(fs.readFileSync(file));
}

test("a still is the capture's picture of the same moment, and no other", { timeout: 180000 },
  async () => {
    const times = [1500, 20000];
    const stills = Object.fromEntries(times.map((ms) => [ms, captureStill(ms)]));
    for (const [index, ms] of times.entries()) {
      const { page, errors } = await open(`${site.url}?at=${ms}`, ["still", "failed"]);
      assert.equal(await page.evaluate(() => document.body.dataset.state), "still");
      const shown = await pixels(page);
      const same = psnr(shown, stills[ms]);
      const other = psnr(shown, stills[times[1 - index]]);
      console.log(`?at=${ms}: ${same.toFixed(2)} dB against the capture, ` +
        `${other.toFixed(2)} dB against the still of ${times[1 - index]}`);
      // Two rasterisers, SwiftShader's and llvmpipe's, differ in the last bits of their maths.
      assert.ok(same >= 35, `only ${same} dB from the capture's still`);
      assert.ok(same - other >= 15, `${same} dB against its own still, ${other} against another`);
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

test("the page plays from 0 as soon as it has loaded, and the picture moves", { timeout: 120000 },
  async () => {
    const { page, errors } = await open(site.url, ["playing", "failed"]);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "playing");
    const first = await pixels(page);
    await page.waitForTimeout(2500);
    const later = await pixels(page);
    assert.ok(psnr(first, later) < 30, "two looks 2.5 s apart show the same picture");
    assert.equal(await page.locator("#again").isVisible(), false);
    // No margin or scrollbar: the canvas fills the window, the picture letterboxed within it.
    const box = await page.evaluate(() => {
      const r = document.getElementById("brelvik").getBoundingClientRect();
      return [r.x, r.y, r.width, r.height, document.documentElement.scrollWidth,
        document.documentElement.scrollHeight];
    });
    assert.deepEqual(box, [0, 0, 1920, 1080, 1920, 1080]);
    assert.deepEqual(errors, []);
    await page.close();
  });

test("at the end the last frame stays with Play again, which plays from 0", { timeout: 120000 },
  async () => {
    const { page, errors } = await open(`${site.url}?from=29000`, ["playing", "failed"]);
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
      { timeout: 60000 });
    const again = page.locator("#again");
    assert.equal(await again.isVisible(), true);
    assert.equal(await again.textContent(), "Play again");
    await again.click();
    assert.equal(await page.evaluate(() => document.body.dataset.state), "playing");
    assert.equal(await again.isVisible(), false);
    // A click on the button is not a click on the picture: no fullscreen from it.
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    assert.deepEqual(errors, []);
    await page.close();
  });

test("a click on the picture goes fullscreen, and F leaves it", { timeout: 120000 }, async () => {
  const { page, errors } = await open(`${site.url}?at=0`, ["still", "failed"]);
  await page.locator("#brelvik").click();
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage", null,
    { timeout: 10000 });
  await page.keyboard.press("f");
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 10000 });
  await page.keyboard.press("f");
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage", null,
    { timeout: 10000 });
  assert.deepEqual(errors, []);
  await page.close();
});

// What the page shows instead of the picture: in words, in the page and on the console.
async function expectFailure(url, words, context = browser) {
  const { page, errors } = await open(url, ["failed", "playing", "still"], 60000, context);
  assert.equal(await page.evaluate(() => document.body.dataset.state), "failed");
  const notice = await page.locator("#notice").textContent();
  for (const word of words) {
    assert.ok(notice.includes(word), `the page says ${JSON.stringify(notice)}`);
    assert.ok(errors.some((error) => error.includes(word)), `the console says ${errors}`);
  }
  assert.equal(await page.locator("#notice").isVisible(), true);
  assert.equal(await page.locator("#brelvik").isVisible(), false);
  await page.close();
  return notice;
}

test("each failure is said in the page", { timeout: 180000 }, async () => {
  const vertex = fs.readFileSync(path.join(webFolder, "src/tavolune/shaders/triangle.vert"));
  const cases = [
    {
      name: "missing",
      changes: { "tav-balls.frag": null },
      words: ["Error loading file: ./src/tavolune/shaders/tav-balls.frag\nError: HTTP 404 Not Found"],
    },
    {
      name: "broken",
      changes: { "tav-fractals.frag": "#version 330\nout vec4 colour;\nvoid main() { colour = ; }\n" },
      words: ["cannot build the program of ./src/tavolune/shaders/tav-fractals.frag: \"", "ERROR"],
    },
    {
      name: "not-utf8",
      changes: { "triangle.vert": Buffer.concat([vertex, Buffer.from([0x2f, 0x2f, 0xc3, 0x28])]) },
      words: ["Error loading file: ./src/tavolune/shaders/triangle.vert\n" +
        "Error: stream did not contain valid UTF-8"],
    },
    {
      name: "address",
      changes: {},
      query: "?at=soon",
      words: ["?at= wants whole milliseconds from 0 to 3600000, not \"soon\""],
    },
  ];
  for (const failure of cases) {
    const site = await serve(changedFolder(failure.name, failure.changes));
    try {
      const notice = await expectFailure(site.url + (failure.query ?? ""), failure.words);
      console.log(`${failure.name}: ${JSON.stringify(notice.slice(0, 160))}`);
    } finally {
      site.close();
    }
  }
});

test("a context the browser takes back is said, not left as a stopped canvas", { timeout: 120000 },
  async () => {
    const { page } = await open(`${site.url}?from=2000`, ["playing", "failed"]);
    await page.evaluate(() => {
      document.getElementById("brelvik").getContext("webgl2")
        .getExtension("WEBGL_lose_context").loseContext();
    });
    await page.waitForFunction(() => document.body.dataset.state === "failed", null,
      { timeout: 10000 });
    const notice = await page.locator("#notice").textContent();
    assert.ok(notice.includes("took the WebGL 2 context back"), notice);
    console.log(`context lost: ${JSON.stringify(notice)}`);
    await page.close();
  });

test("a browser without WebGL 2 is told so", { timeout: 120000 }, async () => {
  const without = await launch(["--disable-webgl2"]);
  try {
    const notice = await expectFailure(site.url, ["this browser offers no WebGL 2"], without);
    console.log(`no WebGL 2: ${JSON.stringify(notice)}`);
  } finally {
    await without.close();
  }
});

test("in a window of another shape the picture keeps its own, between black bars", { timeout: 120000 },
  async () => {
    const { page, errors } = await open(`${site.url}?at=20000`, ["still", "failed"]);
    await page.setViewportSize({ width: 1200, height: 1000 });
    const shown = await pixels(page);
    // 1200 x 675 in the middle: bars of 162 rows above and 163 below.
    const row = (y) => {
      let sum = 0;
      for (let x = 0; x < shown.width; ++x) {
        const i = (y * shown.width + x) * 4;
        sum += shown.data[i] + shown.data[i + 1] + shown.data[i + 2];
      }
      return sum;
    };
    for (const y of [0, 100, 160, 840, 900, 999]) assert.equal(row(y), 0, `row ${y} is not black`);
    for (const y of [166, 500, 834]) assert.ok(row(y) > 0, `row ${y} is black`);
    assert.deepEqual(errors, []);
    await page.close();
  });
