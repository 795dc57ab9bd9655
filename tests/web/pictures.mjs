// Comparing the page's pictures with the capture's: the capture's stills, PSNR and differing pixels.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { PNG } from "pngjs";

// Over the red, green and blue of every pixel.
export function psnr(a, b) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let sum = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    for (let c = 0; c < 3; ++c) sum += (a.data[i + c] - b.data[i + c]) ** 2;
  }
  const mean = sum / (a.width * a.height * 3);
  return mean === 0 ? Infinity : 10 * Math.log10((255 * 255) / mean);
}

// The pixels whose red, green or blue differ at all.
export function differingPixels(a, b) {
  assert.equal(a.data.length, b.data.length);
  let count = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) {
      ++count;
    }
  }
  return count;
}

// The capture's still at 1920 x 1080, of the shaders below the folder given, written in scratch
// once: a test file asks for the same ones again.
export function captureStill(capture, scratch, ms, folder) {
  const file = path.join(scratch, `capture-${ms}-${path.basename(folder)}.png`);
  if (!fs.existsSync(file)) {
    execFileSync(capture, ["--at", String(ms), "--size", "1920x1080", "--out", file],
      { cwd: folder, stdio: ["ignore", "ignore", "inherit"] });
  }
  return PNG.sync.read(fs.readFileSync(file));
}
