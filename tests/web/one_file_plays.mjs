// Opens an unpacked web zip as a viewer with only a browser would, in chromium and in Firefox:
// brelvik.html from file:// plays and shows a still; the folder form from file:// says what to do.
//   node one_file_plays.mjs UNPACKED_ZIP FOLDER_NAME
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "./browser.mjs";
import { launchFirefox } from "./firefox.mjs";

const [unpacked, folder] = process.argv.slice(2);
const oneFile = pathToFileURL(path.join(unpacked, "brelvik.html")).href;
const folderForm = pathToFileURL(path.join(unpacked, folder, "index.html")).href;
const checks = [
  [oneFile, "playing", null],
  [`${oneFile}?at=20000`, "still", null],
  [folderForm, "failed", "Open brelvik.html instead"],
];

async function check(name, newPage, wait) {
  for (const [url, wanted, words] of checks) {
    const page = await newPage();
    await page.goto(url);
    await wait(page);
    const [state, notice] = await page.evaluate(() =>
      [document.body.dataset.state, document.getElementById("notice").textContent]);
    await page.close();
    if (state !== wanted || (words && !notice.includes(words))) {
      throw new Error(`${name}: ${url} is ${state}, not ${wanted}: ${notice}`);
    }
    console.log(`${name}: ${url.slice(url.lastIndexOf("/") + 1)} ${state}`);
  }
}

const settled = () => ["playing", "still", "failed"].includes(document.body.dataset.state);
const chromium = await launch();
try {
  await check("chromium", () => chromium.newPage({ viewport: { width: 1920, height: 1080 } }),
    (page) => page.waitForFunction(settled, null, { timeout: 60000 }));
} finally {
  await chromium.close();
}
const firefox = await launchFirefox();
try {
  await check("firefox-esr", () => firefox.browser.newPage(),
    (page) => page.waitForFunction(settled, { timeout: 60000 }));
} finally {
  await firefox.close();
}
