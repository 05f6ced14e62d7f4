// The SVG picture (up2cl --svg) opened in Debian's chromium: a picture opens
// in time linear in its size. Run by tests/browser/run (UP2CL, OUT_DIR set).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

const up2cl = process.env.UP2CL;
const outDir = process.env.OUT_DIR;
let browser;

before(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM, headless: true });
});
after(async () => { await browser?.close(); });

/// A part program of `blocks` blocks, 30 % of them arcs, short moves within
/// ±100 mm, plunges and retracts, feeds now and then.
function program(blocks) {
  const lines = ["N1G17G01F4612"];
  let x = 0, y = 0;  // 0.01 mm; the linear moves bring the tool back near the origin
  for (let n = 2; n <= blocks; ++n) {
    const k = n % 10;
    const r = 300 + (n % 7) * 100;
    // One-quadrant arcs whose ends cancel out: (-, +), (+, -), (+, +), (-, -).
    if (k === 1) { lines.push(`N${n}G03X-${r}Y${r}I${r}`); x -= r; y += r; }
    else if (k === 4) { lines.push(`N${n}G03X${r}Y-${r}I${r}`); x += r; y -= r; }
    else if (k === 7 && n % 20 === 7) { lines.push(`N${n}G03X${r}Y${r}J${r}`); x += r; y += r; }
    else if (k === 7) { lines.push(`N${n}G03X-${r}Y-${r}J${r}`); x -= r; y -= r; }
    else if (k === 9) lines.push(`N${n}G01Z${n % 40 === 9 ? -300 : 300}F${n % 3 ? 550 : 612}`);
    else {
      // A short move, kept within ±100 mm: a pocket cleared bit by bit.
      let dx = ((n * 37) % 400) - 200, dy = ((n * 53) % 320) - 160;
      if (Math.abs(x + dx) > 10000) dx = -Math.sign(x) * Math.abs(dx);
      if (Math.abs(y + dy) > 10000) dy = -Math.sign(y) * Math.abs(dy);
      lines.push(`N${n}G01X${dx}Y${dy}`);
      x += dx; y += dy;
    }
  }
  return lines.join("\r\n") + "\r\n";
}

/// Seconds from opening the picture to its second painted frame.
async function openSeconds(file) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  const started = performance.now();
  await page.goto("file://" + path.resolve(file), { timeout: 120000 });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const seconds = (performance.now() - started) / 1000;
  const titles = await page.evaluate(() => document.querySelectorAll("path > title").length);
  await page.close();
  assert.deepEqual(errors, []);
  return { seconds, titles };
}

test("a picture opens and paints in time linear in its size", async () => {
  const limits = [[5000, 2.0], [50000, 2.0], [200000, 8.0]];  // blocks, seconds at most
  for (const [blocks, most] of limits) {
    const file = path.join(outDir, `S${blocks}.UP`);
    fs.writeFileSync(file, program(blocks));
    execFileSync(up2cl, ["-q", "-w", "--svg", file], { stdio: ["ignore", "ignore", "pipe"] });
    const picture = path.join(outDir, `S${blocks}_t.svg`);
    const { seconds, titles } = await openSeconds(picture);
    const megabytes = fs.statSync(picture).size / 1e6;
    console.log(`${blocks} blocks: ${megabytes.toFixed(1)} MB, ${titles} titles, open in ${seconds.toFixed(2)} s`);
    assert.ok(seconds <= most, `${blocks} blocks open in ${seconds.toFixed(2)} s, at most ${most} s`);
    assert.ok(titles > 0, "the moves are titled");
  }
});
