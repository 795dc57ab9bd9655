// The page's frame rate in headless chromium at 1920 x 1080, beside brelvik-capture --raw on the
// same frames in the same run, and the page's own work per frame outside GL.
//
//   node bench/page_bench.mjs [build] [web folder] [seconds per scene]
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch } from "../tests/web/browser.mjs";
import { serve } from "../tests/web/static_server.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

const build = path.resolve(root, process.argv[2] ?? "build");
const webFolder = path.resolve(root, process.argv[3] ?? "build-web");
const seconds = Number(process.argv[4] ?? 8);

// Cross-origin isolated, so that performance.now() is precise to microseconds, not to 0.1 ms.
const server = await serve(webFolder, {
  "cross-origin-opener-policy": "same-origin",
  "cross-origin-embedder-policy": "require-corp",
});
const site = `${server.url}index.html`;

// Every animation frame's callback is timed, and within it every call into WebGL: the rest is the
// page's own work (the timeline, the scenes, the entry-point table and emscripten's GL layer).
function instrument() {
  const frames = [];
  let inGl = 0;
  let depth = 0;
  const prototype = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(prototype)) {
    const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
    if (typeof descriptor.value !== "function" || name === "constructor") continue;
    const original = descriptor.value;
    prototype[name] = function (...args) {
      if (depth > 0) return original.apply(this, args);
      ++depth;
      const start = performance.now();
      try {
        return original.apply(this, args);
      } finally {
        inGl += performance.now() - start;
        --depth;
      }
    };
  }
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    inGl = 0;
    const start = performance.now();
    callback(time);
    frames.push({ at: start, total: performance.now() - start, gl: inGl });
  });
  window.brelvikFrames = frames;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const browser = await launch();
console.log(`page in headless chromium (SwiftShader) against brelvik-capture --raw, 1920 x 1080, ` +
  `${seconds} s per scene`);
console.log("| scene | page fps | capture --raw fps | page's own work per frame, µs (median) | in WebGL calls, µs (median) |");
console.log("|---|---|---|---|---|");
for (const [scene, from] of [["balls", 2000], ["fractals", 16000]]) {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.addInitScript(instrument);
  // ?full: this benchmark is of the whole 1920 x 1080 frame, not of the page's smaller sizes.
  await page.goto(`${site}?from=${from}&full`);
  await page.waitForFunction(() => document.body.dataset.state === "playing");
  if (!(await page.evaluate(() => window.crossOriginIsolated))) throw new Error("not isolated");
  await page.waitForTimeout(seconds * 1000);
  const frames = await page.evaluate(() => window.brelvikFrames);
  await page.close();
  // The first frames carry the code generation of each program: the rate is taken after them.
  const steady = frames.slice(3);
  const span = (steady.at(-1).at - steady[0].at) / 1000;
  const pageFps = (steady.length - 1) / span;
  const own = median(steady.map((f) => (f.total - f.gl) * 1000));
  const gl = median(steady.map((f) => f.gl * 1000));

  const to = from + Math.round(span * 1000);
  const started = process.hrtime.bigint();
  execFileSync(path.join(build, "brelvik-capture"),
    ["--raw", "--from", String(from), "--to", String(to), "--fps", "60", "--size", "1920x1080"],
    { cwd: root, stdio: ["ignore", "ignore", "inherit"], maxBuffer: 1 << 30 });
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const captureFps = (Math.floor((to - from) * 60 / 1000) + 1) / elapsed;
  console.log(`| ${scene} | ${pageFps.toFixed(1)} | ${captureFps.toFixed(1)} | ${own.toFixed(0)} | ${gl.toFixed(0)} |`);
}
await browser.close();
server.close();
