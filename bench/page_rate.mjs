// The page's frame rate and drawing sizes over the whole 30 seconds in headless chromium, with the
// drawing size that keeps the rate and with ?full.
//
//   node bench/page_rate.mjs [web folder] [full] [notimer]
//
// Each frame drawn is logged with its size; per scene: the median of the frames in each second,
// the size held longest in the scene's last 5 s, the sizes chosen over time, when the last change
// came after the scene's start and how many changes there were. With notimer the page is not
// offered EXT_disjoint_timer_query_webgl2 (WebGL's getExtension gives null for it and the list of
// extensions leaves it out), so it sizes by the animation frames' pace. With BRELVIK_PLOT_DATA=PREFIX
// set, each frame drawn is written to PREFIX-frames.tsv (seconds from the first frame, scene,
// milliseconds since the frame before, width, height) for bench/plots.sh.
import { writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch } from "../tests/web/browser.mjs";
import { serve } from "../tests/web/static_server.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const webFolder = path.resolve(root, process.argv[2] ?? "build-web");
const words = process.argv.slice(3);
const full = words.includes("full");
const noTimer = words.includes("notimer");

// Runs in the page before its own code: the timer extension, as a browser without it.
function hideTimer() {
  const name = "EXT_disjoint_timer_query_webgl2";
  const getExtension = WebGL2RenderingContext.prototype.getExtension;
  WebGL2RenderingContext.prototype.getExtension = function (asked) {
    return asked === name ? null : getExtension.call(this, asked);
  };
  const supported = WebGL2RenderingContext.prototype.getSupportedExtensions;
  WebGL2RenderingContext.prototype.getSupportedExtensions = function () {
    return (supported.call(this) ?? []).filter((offered) => offered !== name);
  };
}

// Every frame drawn is logged as the page reports it (an animation frame may draw nothing while the
// GPU is still busy with the one before), with the size it was drawn at.
function instrument() {
  const frames = [];
  let page;
  Object.defineProperty(window, "brelvikPage", {
    configurable: true,
    get: () => page,
    set: (value) => {
      const shown = value.frameShown;
      value.frameShown = (width, height) => {
        frames.push({ at: performance.now(), width, height });
        shown(width, height);
      };
      page = value;
    },
  });
  window.brelvikFrames = frames;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const server = await serve(webFolder);
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
await page.addInitScript(instrument);
if (noTimer) await page.addInitScript(hideTimer);
await page.goto(`${server.url}index.html${full ? "?full" : ""}`);
await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 120000 });
const frames = await page.evaluate(() => window.brelvikFrames);
const timerOffered = await page.evaluate(() => document.createElement("canvas").getContext("webgl2")
  .getSupportedExtensions().includes("EXT_disjoint_timer_query_webgl2"));
await browser.close();
server.close();

const start = frames[0].at;
const plotPrefix = process.env.BRELVIK_PLOT_DATA;
if (plotPrefix) {
  const rows = frames.slice(1).map((f, k) => {
    const at = (f.at - start) / 1000;
    return `${at.toFixed(3)}\t${at < 12 ? "balls" : "fractals"}\t${(f.at - frames[k].at).toFixed(3)}\t` +
      `${f.width}\t${f.height}`;
  });
  writeFileSync(`${plotPrefix}-frames.tsv`, `# page_s\tscene\tframe_ms\twidth\theight\n${rows.join("\n")}\n`);
}
console.log(`the page in headless chromium (SwiftShader)${full ? ", ?full" : ""}: ${frames.length} frames; ` +
  `timer extension ${timerOffered ? "offered" : "not offered"}`);
for (const [scene, from, to] of [["balls", 0, 12], ["fractals", 12, 30]]) {
  const inScene = frames.filter((f) => (f.at - start) / 1000 >= from && (f.at - start) / 1000 < to);
  const perSecond = [];
  for (let second = from + 1; second < to; ++second) {
    perSecond.push(inScene.filter((f) => (f.at - start) / 1000 >= second &&
      (f.at - start) / 1000 < second + 1).length);
  }
  const changes = [];
  for (const f of inScene) {
    const size = `${f.width} × ${f.height}`;
    if (changes.length === 0 || changes.at(-1).size !== size) {
      changes.push({ at: (f.at - start) / 1000, size });
    }
  }
  const held = new Map();
  for (const f of inScene.filter((f) => (f.at - start) / 1000 >= to - 5)) {
    const size = `${f.width} × ${f.height}`;
    held.set(size, (held.get(size) ?? 0) + 1);
  }
  const settled = [...held.entries()].sort((a, b) => b[1] - a[1])[0]?.[0] ?? "-";
  console.log(`${scene}: median ${median(perSecond)} fps (min ${Math.min(...perSecond)}, max ` +
    `${Math.max(...perSecond)}); settled at ${settled}; sizes: ${changes.map((c) => `${c.at.toFixed(1)} s ${c.size}`).join(", ")}; ` +
    `last change ${(changes.at(-1).at - from).toFixed(1)} s after the start; ${changes.length - 1} changes`);
}
