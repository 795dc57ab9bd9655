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
