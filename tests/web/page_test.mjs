// The browser edition in a real browser: Debian's chromium, headless, on its software WebGL 2.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, loadPage, openPage } from "./browser.mjs";
import { captureStill as still, psnr } from "./pictures.mjs";
import { serve } from "./static_server.mjs";
import { stateOf, pictureOf } from "./page_reading.mjs";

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

const open = (url, states, within = 60000, context = browser) =>
  openPage(context, url, states, within);

async function pixels(page) {
  return await pictureOf(page);
}

// The capture's still, of the shaders below the folder given (the source tree's by default).
const captureStill = (ms, folder = sourceFolder) => still(capture, scratch, ms, folder);

test("a still is the capture's picture of the same moment, and no other", { timeout: 180000 },
  async () => {
    const times = [1500, 20000];
    const stills = Object.fromEntries(times.map((ms) => [ms, captureStill(ms)]));
    for (const [index, ms] of times.entries()) {
      const { page, errors } = await open(`${site.url}?at=${ms}`, ["still", "failed"]);
      assert.equal(await stateOf(page), "still");
      const shown = await pictureOf(page);
      const same = psnr(shown, stills[ms]);
      const other = psnr(shown, stills[times[1 - index]]);
      console.log(`?at=${ms}: ${same.toFixed(2)} dB against the capture, ` +
        `${other.toFixed(2)} dB against the still of ${times[1 - index]}`);
      // Two rasterisers, SwiftShader's and llvmpipe's, differ in the last bits of their maths.
      assert.ok(same >= 35, `only ${same} dB from the capture's still`);
      assert.ok(same - other >= 15, `${same} dB against its own still, ${other} against another`);
      // A still is whole, whatever the machine: only playing draws fewer pixels.
      assert.deepEqual(await page.evaluate(() => {
        const canvas = document.getElementById("brelvik");
        return [canvas.width, canvas.height];
      }), [1920, 1080]);
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

// The fractals' keys file beside the shaders drives the fractals, as it drives the capture's; a
// folder without one plays the demo's own keys, as the tools do.
test("the served folder's keys drive the fractals, and a folder without them plays the demo's own",
  { timeout: 180000 }, async () => {
    const keys = fs.readFileSync(path.join(webFolder, "src/tavolune/shaders/tav-fractals.keys"), "utf8");
    const edited = keys.replace('{"time": 8500, "value": 0.329,', '{"time": 8500, "value": -0.6,');
    assert.notEqual(edited, keys);
    const editedFolder = changedFolder("keys-edited", { "tav-fractals.keys": edited });
    const stills = { shipped: captureStill(20000), edited: captureStill(20000, editedFolder) };
    const apart = psnr(stills.shipped, stills.edited);
    assert.ok(apart < 25, `the edited key draws nearly the shipped picture (${apart} dB)`);
    const forms = [
      ["edited", editedFolder, "edited", "shipped"],
      ["absent", changedFolder("keys-absent", { "tav-fractals.keys": null }), "shipped", "edited"],
    ];
    for (const [name, folder, own, other] of forms) {
      const formSite = await serve(folder);
      try {
        const { page, errors } = await open(`${formSite.url}?at=20000`, ["still", "failed"]);
        const notice = await page.locator("#notice").textContent();
        assert.equal(await stateOf(page), "still", `${name}: ${notice}`);
        const shown = await pictureOf(page);
        const same = psnr(shown, stills[own]);
        const against = psnr(shown, stills[other]);
        console.log(`keys ${name}: ${same.toFixed(2)} dB against the capture's ${own} still, ` +
          `${against.toFixed(2)} dB against the ${other}`);
        assert.ok(same >= 35, `${name}: only ${same} dB from the capture's still`);
        assert.ok(same - against >= 15, `${name}: ${same} dB against its own still, ${against} against another`);
        // The browser's own line for the missing file is all the console says.
        assert.deepEqual(errors.filter((error) => !/404 \(Not Found\)/.test(error)), [], name);
        await page.close();
      } finally {
        formSite.close();
      }
    }
  });

test("the page plays from 0 as soon as it has loaded, and the picture moves", { timeout: 120000 },
  async () => {
    const { page, errors } = await open(site.url, ["playing", "failed"]);
    // The state and the button in one look: on a loaded machine the 30 s may be over by the second
    // look, and Play again is then rightly there.
    const look = () => page.evaluate(() =>
      [document.body.dataset.state, document.getElementById("again").hidden]);
    assert.deepEqual(await look(), ["playing", true]);
    const first = await pictureOf(page);
    await page.waitForTimeout(2500);
    const later = await pictureOf(page);
    assert.ok(psnr(first, later) < 30, "two looks 2.5 s apart show the same picture");
    const [state, hidden] = await look();
    assert.equal(hidden, state !== "ended", `Play again ${hidden ? "hidden" : "shown"} while ${state}`);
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

// SwiftShader draws 1920 x 1080 at a few frames a second: playing, the page draws fewer pixels,
// and H tells the rate and the size; ?full keeps the whole size.
test("H shows the frame rate and the drawing size, which ?full keeps whole", { timeout: 120000 },
  async () => {
    for (const full of [false, true]) {
      const { page, errors } = await open(`${site.url}?from=2000${full ? "&full" : ""}`,
        ["playing", "failed"]);
      const stats = page.locator("#stats");
      assert.equal(await stats.isVisible(), false, "nothing shows before H");
      const canvasSize = () => page.evaluate(() => {
        const canvas = document.getElementById("brelvik");
        return `${canvas.width} × ${canvas.height}`;
      });
      if (!full) {
        await page.waitForFunction(() => document.getElementById("brelvik").width < 1920, null,
          { timeout: 30000 });
      } else {
        await page.waitForTimeout(3000);
        assert.equal(await canvasSize(), "1920 × 1080");
      }
      await page.keyboard.press("h");
      await page.waitForFunction(() => /^\d+ fps — \d+ × \d+$/.test(
        document.getElementById("stats").textContent), null, { timeout: 10000 });
      const text = await stats.textContent();
      assert.ok(text.endsWith(await canvasSize()), `${text} against the canvas's ${await canvasSize()}`);
      console.log(`${full ? "?full" : "playing"}: H shows ${JSON.stringify(text)}`);
      await page.keyboard.press("h");
      assert.equal(await stats.isVisible(), false);
      assert.deepEqual(errors, []);
      await page.close();
    }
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
    assert.equal(await stateOf(page), "playing");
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
  assert.equal(await stateOf(page), "failed");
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
  const balls = fs.readFileSync(path.join(webFolder, "src/tavolune/shaders/tav-balls.frag"), "utf8");
  const vertex = fs.readFileSync(path.join(webFolder, "src/tavolune/shaders/triangle.vert"));
  const keys = fs.readFileSync(path.join(webFolder, "src/tavolune/shaders/tav-fractals.keys"), "utf8");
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
      words: ["?at= wants a time from 0 to 3600000 ms (an hour), not \"soon\""],
    },
    {
      // A NUL once cut the refusal short and left its quote open: it is quoted as the demo quotes.
      name: "address-nul",
      changes: {},
      query: "?at=5%00",
      words: ["?at= wants a time from 0 to 3600000 ms (an hour), not \"5\\0\""],
    },
    {
      // What the page truly cannot carry is named with its line.
      name: "structure",
      changes: {
        "tav-balls.frag": balls.replace("uniform float blendunit = 1.0;",
          "struct Blend { float unit; float spare; };\nuniform Blend blend = Blend(1.0, 0.0);\n" +
          "#define blendunit blend.unit"),
      },
      words: ["./src/tavolune/shaders/tav-balls.frag, line 16: the uniform blend is a structure"],
    },
    {
      // A keys file is refused as the tools refuse it, with its line: nothing plays with wrong keys.
      name: "keys-not-json",
      changes: { "tav-fractals.keys": keys.replace('"input": "cycle",', '"input": "cycle"') },
      words: ["./src/tavolune/shaders/tav-fractals.keys:40: not JSON: syntax error while " +
        "parsing object - unexpected string literal; expected '}'"],
    },
    {
      name: "keys-rule",
      changes: {
        "tav-fractals.keys": keys.replace('{"time": 3000, "value": 0.186,', '{"time": 2000, "value": 0.186,'),
      },
      words: ["./src/tavolune/shaders/tav-fractals.keys:9: the time of key 2 of \"juliaXunit\" " +
        "(2000) is not after the key before it (2500)"],
    },
    {
      // A number too large for a double once stopped the page's script with a bare number.
      name: "keys-too-large",
      changes: {
        "tav-fractals.keys": keys.replace('{"time": 6000, "value": -2.0, "curve": "ease"}',
          '{"time": 6000, "value": -1e400, "curve": "ease"}'),
      },
      words: ["./src/tavolune/shaders/tav-fractals.keys:11: the value of key 4 of \"juliaXunit\" " +
        "(-1e400) is not a finite number below 1e38"],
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

// Forms of the balls shader that the desktop draws and that once stopped the page. The scene
// writes its "unit" floats and vec3s after each frame; the uniforms added here it does not write,
// so the still shows their initialisers' values: a wrong one changes the picture.
test("the page takes every shader the desktop takes, and draws it as the capture does",
  { timeout: 240000 }, async () => {
    const balls = fs.readFileSync(path.join(webFolder, "src/tavolune/shaders/tav-balls.frag"), "utf8");
    const versionForms = (text) => "// The balls.\n\n" + text.replace("#version 330\n",
      "#version 330 /* desktop\n   GLSL */\n#extension GL_OES_standard_derivatives : enable\n");
    const initialiserForms = (text) => text
      .replace("#version 330\n", "#version 330\n#define BLEND_TWO 2.0\n")
      .replace("uniform float blendunit = 1.0;", "uniform float blendunit = 1.0;\n" +
        "#if 0\nuniform float softness = 5.0;\n#else\n" +
        "uniform float spare = 2.0, softness /* how soft */ = 0.5 * BLEND_TWO; // two declarators\n" +
        "#endif\nuniform int ball_limit = 7;\nuniform float weights[2] = float[2](0.0, 1.0);")
      .replace("uniform vec3 light_direction = vec3(1.0, 1.0, 1.3);",
        "uniform vec3 light_direction /* towards the key light */ = vec3(1.0, /* x */ 1.0, 1.3);")
      .replaceAll("i < BALL_COUNT;", "i < ball_limit;")
      .replace("1.0 / max(blendunit, 0.05)", "(softness * weights[1]) / max(blendunit, 0.05)");
    // Every form at once, with LF and with CR alone: a page load is the test's cost.
    const variants = {
      "every-form": versionForms(initialiserForms(balls)),
      "every-form-cr": versionForms(initialiserForms(balls)).replaceAll("\n", "\r"),
    };
    const original = captureStill(5000);
    for (const [name, text] of Object.entries(variants)) {
      const folder = changedFolder(name, { "tav-balls.frag": text });
      const still = captureStill(5000, folder);
      // The variants draw what the original draws: only their form differs.
      assert.equal(psnr(still, original), Infinity, `the capture draws ${name} differently`);
      const variantSite = await serve(folder);
      try {
        const { page, errors } = await open(`${variantSite.url}?at=5000`, ["still", "failed"]);
        const state = await stateOf(page);
        const notice = await page.locator("#notice").textContent();
        assert.equal(state, "still", `${name}: ${notice}`);
        const same = psnr(await pictureOf(page), still);
        console.log(`${name}: ${same.toFixed(2)} dB against the capture`);
        assert.ok(same >= 35, `${name}: only ${same} dB from the capture's still`);
        assert.deepEqual(errors, []);
        await page.close();
      } finally {
        variantSite.close();
      }
    }
  });

test("a long failure is read from its first line, and scrolls to its last", { timeout: 120000 },
  async () => {
    const lines = Array.from({ length: 60 }, (_, i) => `  float x${i} = missing${i};`).join("\n");
    const folder = changedFolder("many-errors", {
      "tav-fractals.frag": `#version 330\nout vec4 colour;\nvoid main() {\n${lines}\n}\n`,
    });
    const failingSite = await serve(folder);
    try {
      const { page } = await open(failingSite.url, ["failed", "playing"]);
      await page.setViewportSize({ width: 1280, height: 720 });
      const box = () => page.evaluate(() => {
        const notice = document.getElementById("notice");
        const r = notice.getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, scroll: notice.scrollTop,
          scrollHeight: notice.scrollHeight, clientHeight: notice.clientHeight,
          focused: document.activeElement === notice };
      });
      const first = await box();
      assert.ok(first.top >= 0 && first.bottom <= 720, JSON.stringify(first));
      assert.ok(first.scrollHeight > first.clientHeight, `nothing to scroll: ${JSON.stringify(first)}`);
      assert.equal(first.scroll, 0);
      assert.ok(first.focused, "the keys scroll the notice");
      await page.keyboard.press("End");
      await page.waitForFunction(() => {
        const notice = document.getElementById("notice");
        return notice.scrollTop + notice.clientHeight >= notice.scrollHeight - 1;
      }, null, { timeout: 10000 });
      const text = await page.locator("#notice").textContent();
      assert.ok(text.startsWith("Brelvik cannot play here."), text.slice(0, 80));
      assert.ok(text.includes("missing59"), "the last error is in the notice");
      await page.close();
    } finally {
      failingSite.close();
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
    const shown = await pictureOf(page);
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

// ---- The GLSL ES rewrite's rules that only a page load shows (the rewrite's own tests are C++) ----
test("the page refuses what the desktop's linker refuses across the stages, takes what the " +
  "desktop draws, and names a NaN initial value once on the console", { timeout: 120000 },
async () => {
  const read = (file) => fs.readFileSync(path.join(webFolder, "src/tavolune/shaders", file), "utf8");
  const balls = read("tav-balls.frag");
  const vertex = read("triangle.vert");
  const sharedVertex = vertex
    .replace("out vec2 clip_position;\n", "out vec2 clip_position;\nuniform float shared_k = 1.0;\n")
    .replace("gl_Position = vec4(position, 1.0);", "gl_Position = vec4(position * shared_k, 1.0);");
  assert.notEqual(sharedVertex, vertex);
  const sharedBalls = (value) => balls
    .replace("uniform float ms;\n", `uniform float ms; uniform float shared_k = ${value};\n`)
    .replace("1.0 / max(blendunit, 0.05)", "shared_k / max(blendunit, 0.05)");
  const refusing = await serve(changedFolder("es-differing", {
    "triangle.vert": sharedVertex, "tav-balls.frag": sharedBalls("2.0"),
  }));
  try {
    await expectFailure(`${refusing.url}?at=5000`, ["cannot build the program of " +
      "./src/tavolune/shaders/tav-balls.frag: initializers for uniform `shared_k' have differing " +
      "values: ./src/tavolune/shaders/triangle.vert, line 9, and " +
      "./src/tavolune/shaders/tav-balls.frag, line 9"]);
  } finally {
    refusing.close();
  }
  // Each form once stopped the page or left it black; together they draw the still.
  const forms = sharedBalls("1.0")
    .replace("uniform float blendunit = 1.0;", "uniform float blendunit = 1;\n" +
      "layout(std140, row_major) uniform Params { float gain; mat2 params_turn; };\n" +
      "uniform sampler3D volume; uniform float w[] = float[](1.0, 2.0);\n" +
      "uniform float odd = 0.0 / 0.0;")
    .replace("shared_k / max(blendunit, 0.05)",
      "shared_k * w[0] / max(blendunit, 0.05) + (isnan(odd) ? 0.0 : 1e-30)");
  const taking = await serve(changedFolder("es-forms", {
    "triangle.vert": sharedVertex, "tav-balls.frag": forms,
  }));
  try {
    // The program's standard error is the console's warnings.
    const said = [];
    const { page } = await loadPage(browser, `${taking.url}?at=5000`, (tab) =>
      tab.on("console", (message) => said.push(`${message.type()}: ${message.text()}`)));
    await page.waitForFunction(() => ["still", "failed"].includes(document.body.dataset.state),
      null, { timeout: 60000 });
    const notice = await page.locator("#notice").textContent();
    assert.equal(await stateOf(page), "still", notice);
    assert.deepEqual(said.filter((line) => /^(error|warning):/.test(line)), [
      "warning: ./src/tavolune/shaders/tav-balls.frag, line 18: the initial value of odd is NaN, " +
      "as the browser's GL computes it"]);
    await page.close();
  } finally {
    taking.close();
  }
});
// ---- end of the GLSL ES rewrite's page rules ----
