// Chromium, headless, on its software WebGL 2, as the page's tests and its benchmark drive it.
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

// Without the networking flags chromium keeps reaching for hosts that a closed network refuses.
const flags = [
  "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
];

// The chromium that BRELVIK_CHROMIUM names, or the one on PATH (Debian's, which make test installs).
function executable() {
  if (process.env.BRELVIK_CHROMIUM) return process.env.BRELVIK_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("no chromium on PATH: make test installs Debian's, BRELVIK_CHROMIUM names another");
  }
}

export function launch(extraFlags = []) {
  return chromium.launch({ executablePath: executable(), args: [...flags, ...extraFlags] });
}

// Opens the address in a new tab of the browser or context at 1920 x 1080, after prepare(page)
// (scripts to run first, listeners of its own); what its console says as errors is kept.
export async function loadPage(context, url, prepare = async () => {}) {
  const page = await context.newPage({ viewport: { width: 1920, height: 1080 } });
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));
  await prepare(page);
  await page.goto(url);
  return { page, errors };
}

// Opens the page as loadPage does and waits until it shows one of the states.
export async function openPage(context, url, states, within = 60000) {
  const opened = await loadPage(context, url);
  await opened.page.waitForFunction((wanted) => wanted.includes(document.body.dataset.state), states,
    { timeout: within });
  return opened;
}
