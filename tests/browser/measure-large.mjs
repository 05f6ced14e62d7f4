// Measures a large page in headless chromium: the time until it is drawn and
// ready, and the time of a redraw after zoom and pan steps.
// Usage: node measure-large.mjs PAGE.html   (CHROMIUM: the browser, else found on PATH)
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import path from "node:path";
import fs from "node:fs";

const file = path.resolve(process.argv[2]);
const executablePath = process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const browser = await chromium.launch({ executablePath, headless: true });
const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
const errors = [];
page.on("pageerror", (error) => errors.push(String(error)));
page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });

const started = Date.now();
await page.goto("file://" + file, { timeout: 120000 });
await page.waitForSelector("body[data-ready='1']", { timeout: 120000 });
await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const ready = (Date.now() - started) / 1000;

/// Time of one redraw after an input event, in ms: the event, then the frame it asks for.
async function frameAfter(action) {
  return page.evaluate(async (kind) => {
    const canvas = document.getElementById("plan"), rect = canvas.getBoundingClientRect();
    const x = rect.left + rect.width / 2, y = rect.top + rect.height / 2;
    const t0 = performance.now();
    if (kind === "zoom-in" || kind === "zoom-out") {
      canvas.dispatchEvent(new WheelEvent("wheel", { clientX: x, clientY: y, deltaY: kind === "zoom-in" ? -300 : 300, bubbles: true, cancelable: true }));
    } else {
      canvas.dispatchEvent(new PointerEvent("pointerdown", { clientX: x, clientY: y, pointerId: 1, bubbles: true }));
      canvas.dispatchEvent(new PointerEvent("pointermove", { clientX: x + 40, clientY: y + 25, pointerId: 1, bubbles: true }));
      canvas.dispatchEvent(new PointerEvent("pointerup", { clientX: x + 40, clientY: y + 25, pointerId: 1, bubbles: true }));
    }
    await new Promise((done) => requestAnimationFrame(() => done()));
    await new Promise((done) => setTimeout(done, 0));
    return performance.now() - t0;
  }, action);
}

const times = {};
const atRest = [];
for (const action of ["zoom-in", "zoom-in", "pan", "zoom-in", "pan", "zoom-out", "zoom-out", "zoom-out", "pan"]) {
  (times[action] ||= []).push(await frameAfter(action));
  // Once the wheel or the pointer rests, the view is drawn anew in full.
  await page.waitForTimeout(600);
  atRest.push(await page.evaluate(() => window.up2cl.timings.render));
}
const moves = await page.evaluate(() => window.up2cl.moves);
const records = await page.evaluate(() => window.up2cl.records);
const memory = await page.evaluate(() => (performance.memory ? performance.memory.usedJSHeapSize : 0));
console.log(JSON.stringify({
  page: path.basename(file), megabytes: +(fs.statSync(file).size / 1e6).toFixed(1), records, moves,
  readySeconds: +ready.toFixed(2),
  frameMs: Object.fromEntries(Object.entries(times).map(([k, v]) => [k, v.map((t) => Math.round(t))])),
  fullRedrawMs: atRest, timings: await page.evaluate(() => window.up2cl.timings),
  heapMiB: Math.round(memory / 1048576), errors,
}));
await browser.close();
