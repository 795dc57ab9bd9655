// Debian's firefox-esr, headed on an X display of its own (Xvfb and openbox), driven over WebDriver
// BiDi: headless Firefox offers no WebGL 2, and with a display it draws with Mesa's llvmpipe.
import { execFileSync, spawn } from "node:child_process";
import puppeteer from "puppeteer-core";

// The firefox-esr that BRELVIK_FIREFOX names, or the one on PATH (Debian's, which make test installs).
function executable() {
  if (process.env.BRELVIK_FIREFOX) return process.env.BRELVIK_FIREFOX;
  try {
    return execFileSync("sh", ["-c", "command -v firefox-esr"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("no firefox-esr on PATH: make test installs Debian's, BRELVIK_FIREFOX names another");
  }
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function succeeds(command, display) {
  try {
    execFileSync("sh", ["-c", command], { env: { ...process.env, DISPLAY: display }, stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

// Polls until the check holds, for at most the time given.
async function eventually(check, ms, what) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`${what} within ${ms / 1000} s`);
}

// Xvfb on a display number of its own choosing (so that tests run side by side never race for one)
// and openbox on it, once it manages windows.
async function startDisplay() {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-noreset",
    "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "pipe", "pipe"] });
  let number = "";
  server.stdio[3].on("data", (chunk) => { number += chunk; });
  const processes = [server];
  const stop = () => { for (const child of processes.reverse()) child.kill("SIGTERM"); };
  try {
    await eventually(() => /^\d+\n/.test(number), 15000, "Xvfb told no display number");
    const display = `:${number.trim()}`;
    const manager = spawn("openbox", ["--sm-disable"], {
      env: { ...process.env, DISPLAY: display }, stdio: "ignore",
    });
    processes.push(manager);
    await eventually(() => succeeds("wmctrl -m", display), 15000, `openbox did not start on ${display}`);
    return { display, stop };
  } catch (error) {
    stop();
    throw error;
  }
}

// A Firefox on a display of its own; close() ends both. prefs are added to the profile's.
export async function launchFirefox(prefs = {}) {
  const session = await startDisplay();
  try {
    const browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: executable(),
      headless: false,
      env: { ...process.env, DISPLAY: session.display },
      args: ["--width=1920", "--height=1080"],
      protocolTimeout: 120000,
      extraPrefsFirefox: {
        // The first-run bar would take rows of the viewport.
        "datareporting.policy.dataSubmissionPolicyBypassNotification": true,
        "browser.shell.checkDefaultBrowser": false,
        ...prefs,
      },
    });
    return {
      browser,
      close: async () => {
        try {
          await browser.close();
        } finally {
          session.stop();
        }
      },
    };
  } catch (error) {
    session.stop();
    throw error;
  }
}

// Opens the address in a new tab at 1920 x 1080, after prepare(page); what its console says as
// errors is kept. Puppeteer's, as browser.mjs's loadPage is Playwright's.
export async function loadFirefoxPage(browser, url, prepare = async () => {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1920, height: 1080 });
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));
  await prepare(page);
  await page.goto(url);
  return { page, errors };
}

// Opens the page as loadFirefoxPage does and waits until it shows one of the states.
export async function openFirefoxPage(browser, url, states, within = 60000) {
  const opened = await loadFirefoxPage(browser, url);
  await opened.page.waitForFunction((wanted) => wanted.includes(document.body.dataset.state),
    { timeout: within }, states);
  return opened;
}
