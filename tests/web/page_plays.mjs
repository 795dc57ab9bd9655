// Opens the page at the address given and waits until it plays, in headless chromium.
import { launch } from "./browser.mjs";

const url = process.argv[2];
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => ["playing", "failed"].includes(document.body.dataset.state),
    null, { timeout: 120000 });
  const state = await page.evaluate(() => document.body.dataset.state);
  if (state !== "playing" || errors.length > 0) {
    const shown = await page.evaluate(() => document.body.innerText);
    console.error(`the page ${state}: ${shown} ${errors.join("; ")}`);
    process.exitCode = 1;
  } else {
    console.log(`the page plays, served from ${url}`);
  }
} finally {
  await browser.close();
}
