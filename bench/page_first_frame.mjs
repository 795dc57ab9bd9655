// The time from a page's start (its navigation) to its first frame on the canvas, in chromium and
// in Firefox: the folder form served from the loopback beside brelvik.html opened from file://.
//
//   node bench/page_first_frame.mjs [web folder] [runs]
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { launch } from "../tests/web/browser.mjs";
import { launchFirefox } from "../tests/web/firefox.mjs";
import { serve } from "../tests/web/static_server.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const webFolder = path.resolve(root, process.argv[2] ?? "build-web");
const runs = Number(process.argv[3] ?? 5);

const server = await serve(webFolder);
const forms = [["served", server.url], ["brelvik.html from file://", pathToFileURL(path.join(webFolder, "brelvik.html")).href]];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Each run in a new page: the program is compiled anew each time (the browser's code cache aside).
// Playwright's waitForFunction takes the argument before the options, puppeteer's after.
async function firstFrame(newPage, playwright, url) {
  const page = await newPage();
  await page.goto(url);
  const shown = () => typeof brelvikPage !== "undefined" && brelvikPage.firstPictureMs() !== null;
  if (playwright) await page.waitForFunction(shown, null, { timeout: 60000 });
  else await page.waitForFunction(shown, { timeout: 60000 });
  const ms = await page.evaluate(() => brelvikPage.firstPictureMs());
  await page.close();
  return ms;
}

console.log(`| browser | form | first frame, ms (median of ${runs}) |`);
console.log("|---|---|---|");
const chromium = await launch();
const firefox = await launchFirefox();
const browsers = [
  ["chromium (headless, SwiftShader)", true, () => chromium.newPage({ viewport: { width: 1920, height: 1080 } })],
  ["firefox-esr (Xvfb, llvmpipe)", false, async () => {
    const page = await firefox.browser.newPage();
    await page.setViewport({ width: 1920, height: 1080 });
    return page;
  }],
];
try {
  for (const [name, playwright, newPage] of browsers) {
    for (const [form, url] of forms) {
      const times = [];
      for (let run = 0; run < runs; ++run) times.push(await firstFrame(newPage, playwright, url));
      console.log(`| ${name} | ${form} | ${median(times).toFixed(0)} (${times.map((t) => t.toFixed(0)).join(", ")}) |`);
    }
  }
} finally {
  await chromium.close();
  await firefox.close();
  server.close();
}
