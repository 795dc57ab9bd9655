// What a test reads of the page, the same through Playwright's chromium and Puppeteer's Firefox:
// the state word, whether an element shows, and the picture.
import { PNG } from "pngjs";

export const stateOf = (page) => page.evaluate(() => document.body.dataset.state);

export const shows = (page, id) => page.evaluate((wanted) => {
  const element = document.getElementById(wanted);
  return !element.hidden && element.getClientRects().length > 0;
}, id);

// The tab's picture, decoded; Puppeteer hands a Uint8Array where Playwright hands a Buffer.
export const pictureOf = async (page) => PNG.sync.read(Buffer.from(await page.screenshot()));
