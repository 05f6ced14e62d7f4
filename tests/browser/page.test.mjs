// The page of a run (up2cl --html) opened in Debian's chromium and checked
// through the page itself: what it draws, its hover text, the links between
// the path and the listing, zoom and fit, the play slider, and that it stays
// offline and quiet. Run by tests/browser/run (UP2CL, EXAMPLE and OUT_DIR set).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

const up2cl = process.env.UP2CL;
const example = process.env.EXAMPLE;
const outDir = process.env.OUT_DIR;
const browserPath = process.env.CHROMIUM;

let browser;
const pages = [];  // every page opened, for the checks of requests and console

before(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  browser = await chromium.launch({ executablePath: browserPath, headless: true });
});
after(async () => {
  try {
    for (const watched of pages) {
      assert.deepEqual(watched.outside, [], `${watched.name}: requests left the page`);
      assert.deepEqual(watched.errors, [], `${watched.name}: console errors`);
    }
  } finally {
    await browser?.close();  // else a failed check leaves the test run waiting for ever
  }
});

/// Opens a page file and notes every request other than the file itself
/// and every console error or uncaught exception.
async function open(file, width = 1280, height = 800) {
  const page = await browser.newPage({ viewport: { width, height } });
  const watched = { name: path.basename(file), outside: [], errors: [] };
  const url = "file://" + path.resolve(file);
  page.on("request", (request) => { if (request.url() !== url) watched.outside.push(request.url()); });
  page.on("console", (message) => { if (message.type() === "error") watched.errors.push(message.text()); });
  page.on("pageerror", (error) => watched.errors.push(String(error)));
  pages.push(watched);
  await page.goto(url);
  await page.waitForSelector("body[data-ready='1']");
  await settle(page);
  return page;
}

/// Waits until the page has drawn what it was last asked to.
async function settle(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

function copyInto(source) {
  const target = path.join(outDir, path.basename(source));
  fs.copyFileSync(source, target);
  return target;
}

function convert(program, ...options) {
  execFileSync(up2cl, ["-q", "--html", ...options, program], { stdio: ["ignore", "ignore", "pipe"] });
  const base = program.replace(/\.[^./]*$/, "");
  return { cl: base + "_t.dat", page: base + "_t.html" };
}

async function shownMoves(page) {
  return Number(await page.evaluate(() => document.body.dataset.shownMoves));
}
async function drawnMoves(page, view = "plan") {
  return Number(await page.$eval("#" + view, (canvas) => canvas.dataset.drawn));
}
async function screenPoint(page, move) {
  return page.evaluate((m) => window.up2cl.screenPointOf(m), move);
}
async function firstMoveOf(page, record) {
  return page.evaluate((r) => window.up2cl.movesOf(r)[0], record);
}
/// The colour of the plan canvas at a point of the window.
async function pixelAt(page, point) {
  return page.evaluate(({ x, y }) => {
    const canvas = document.getElementById("plan"), rect = canvas.getBoundingClientRect();
    const ratio = canvas.width / rect.width;
    return Array.from(canvas.getContext("2d").getImageData(Math.round((x - rect.left) * ratio),
                                                           Math.round((y - rect.top) * ratio), 1, 1).data);
  }, point);
}
function isHighlight([r, g, b]) {
  return r > 200 && g > 150 && g < 230 && b < 80;  // the selection's amber, not a level colour
}

// The example: 17 blocks; the moves come from blocks 2, 3, 5 to 14 and 16.
const exampleMovesUpTo = (n) => [2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16].filter((b) => b <= n).length;

test("the example's page draws every move and tells each one's block on hover", async () => {
  const { page: file } = convert(copyInto(example), "-s", "0,0,5");
  const page = await open(file);
  assert.equal(await drawnMoves(page), 13);
  assert.equal(await drawnMoves(page, "side"), 13);
  assert.equal(await page.locator("#listing .row").filter({ hasText: "N6G03X-1000Y1000I1000" }).count(), 1);

  // Block 6 is the arc N6G03X-1000Y1000I1000 at feed 200.
  const arc = await firstMoveOf(page, 6);
  const point = await screenPoint(page, arc);
  await page.mouse.move(point.x, point.y);
  await page.waitForSelector("#tip", { state: "visible" });
  const tip = await page.textContent("#tip");
  assert.match(tip, /строка 6/);
  assert.match(tip, /N6G03X-1000Y1000I1000/);
  assert.match(tip, /ARCSLP\/START,0\.00,ENDARC,90\.00,RADIUS,10\.00,CCLW/);
  assert.match(tip, /GOTO\/40\.00,20\.00,0\.00/);
  assert.match(tip, /подача: 200\.0/);
  // The README's picture: the page with that hover text.
  await page.screenshot({ path: path.join(outDir, "DETAL1_t.png") });
  await page.mouse.move(5, 5);

  const small = await open(file, 640, 560);
  await small.screenshot({ path: path.join(outDir, "DETAL1_t-small.png") });
  assert.equal(await drawnMoves(small), 13);
});

test("a listing line and its moves are highlighted together, both ways", async () => {
  const { page: file } = convert(copyInto(example), "-s", "0,0,5");
  const page = await open(file);
  // The listing's line 9 (N9G01X-3000) selects its move in the view.
  await page.locator("#listing .row[data-record='9']").click();
  await settle(page);
  assert.equal(await page.evaluate(() => document.body.dataset.selected), "9");
  assert.match(await page.getAttribute("#listing .row[data-record='9']", "class"), /\bsel\b/);
  const move = await firstMoveOf(page, 9);
  assert.ok(isHighlight(await pixelAt(page, await screenPoint(page, move))), "the move of line 9 is highlighted");

  // A click on the arc of block 12 selects line 12 of the listing.
  const arc = await firstMoveOf(page, 12);
  const point = await screenPoint(page, arc);
  await page.mouse.click(point.x, point.y);
  await settle(page);
  assert.match(await page.getAttribute("#listing .row[data-record='12']", "class"), /\bsel\b/);
  assert.doesNotMatch(await page.getAttribute("#listing .row[data-record='9']", "class"), /\bsel\b/);
  assert.ok(isHighlight(await pixelAt(page, point)));
  assert.ok(!isHighlight(await pixelAt(page, await screenPoint(page, move))), "line 9 is no longer highlighted");
});

test("wheel zoom changes the view about the pointer and fit restores it", async () => {
  const { page: file } = convert(copyInto(example), "-s", "0,0,5");
  const page = await open(file);
  const before = await page.$eval("#plan", (c) => [c.dataset.scale, c.dataset.origin]);
  const box = await page.locator("#plan").boundingBox();
  const target = await screenPoint(page, await firstMoveOf(page, 7));
  const pointer = { x: Math.round(target.x), y: Math.round(target.y) };
  await page.mouse.move(pointer.x, pointer.y);
  await page.mouse.wheel(0, -600);
  await settle(page);
  const zoomed = await page.$eval("#plan", (c) => [c.dataset.scale, c.dataset.origin]);
  assert.ok(Number(zoomed[0]) > Number(before[0]) * 2, "zoomed in");
  // Zoom about the pointer: the move's point keeps its offset from it, scaled.
  const after = await screenPoint(page, await firstMoveOf(page, 7));
  const f = Number(zoomed[0]) / Number(before[0]);
  assert.ok(Math.abs(after.x - (pointer.x + (target.x - pointer.x) * f)) < 0.05, "zoom about the pointer (x)");
  assert.ok(Math.abs(after.y - (pointer.y + (target.y - pointer.y) * f)) < 0.05, "zoom about the pointer (y)");
  assert.ok(await drawnMoves(page) < 13, "moves outside the frame are left out");

  await page.mouse.move(box.x + 100, box.y + 100);
  await page.mouse.down();
  await page.mouse.move(box.x + 200, box.y + 150, { steps: 4 });
  await page.mouse.up();
  await settle(page);
  assert.notEqual(await page.$eval("#plan", (c) => c.dataset.origin), zoomed[1], "dragging pans");

  await page.click("#fit");
  await settle(page);
  assert.deepEqual(await page.$eval("#plan", (c) => [c.dataset.scale, c.dataset.origin]), before);
  assert.equal(await drawnMoves(page), 13);
});

test("the slider at n draws the moves of the first n blocks", async () => {
  const { page: file } = convert(copyInto(example), "-s", "0,0,5");
  const page = await open(file);
  for (const n of [0, 1, 6, 13, 17]) {
    await page.$eval("#slider", (slider, value) => {
      slider.value = value;
      slider.dispatchEvent(new Event("input"));
    }, n);
    await settle(page);
    assert.equal(await shownMoves(page), exampleMovesUpTo(n), `slider at ${n}`);
    assert.equal(await drawnMoves(page), exampleMovesUpTo(n));
    assert.equal(await page.textContent("#count"), `кадр ${n} из 17`);
  }
  await page.$eval("#slider", (slider) => { slider.value = 6; slider.dispatchEvent(new Event("input")); });
  await settle(page);
  assert.match(await page.getAttribute("#listing .row[data-record='6']", "class"), /\bcur\b/);

  await page.$eval("#slider", (slider) => { slider.value = 0; slider.dispatchEvent(new Event("input")); });
  await page.click("#play");
  await page.waitForFunction(() => document.getElementById("count").textContent === "кадр 17 из 17", null,
                             { timeout: 30000 });
  assert.equal(await shownMoves(page), 13);
  assert.equal(await page.textContent("#play"), "▶");
});

/// A part program of `blocks` blocks: lines, one-quadrant arcs, feeds, and
/// a few blocks with messages; returns its text and what the test expects.
function generatedProgram(blocks) {
  const lines = [];
  let x = 0, y = 0, z = 500;  // 0.01 mm
  const gotoOf = () => `GOTO/${(x / 100).toFixed(2)},${(y / 100).toFixed(2)},${(z / 100).toFixed(2)}`;
  const expected = { cl: {}, refused: [], badFeed: [] };
  lines.push("N1G17G01F4612");
  for (let n = 2; n <= blocks; ++n) {
    if (n === 40) { lines.push(`N${n}G02X0Y0I500`); expected.refused.push(n); continue; }
    if (n === 41) { lines.push(`N${n}G01X100F250`); x += 100; expected.badFeed.push(n); continue; }
    if (n % 10 === 5) {
      lines.push(`N${n}G03X-1000Y1000I1000`); x -= 1000; y += 1000; lines.push(`N${n + 1}G01`);
      ++n;
      continue;
    }
    const dx = ((n * 37) % 200) - 100, dy = ((n * 53) % 160) - 80, dz = n % 50 === 0 ? -100 : 0;
    lines.push(`N${n}G01X${dx}Y${dy}` + (dz ? `Z${dz}` : ""));
    x += dx; y += dy; z += dz;
    expected.cl[n] = gotoOf();
  }
  return { text: lines.join("\r\n") + "\r\n", expected };
}

test("a generated program's page: every move drawn, hover, messages linked, refused blocks marked", async () => {
  const program = path.join(outDir, "GEN.UP");
  const { text, expected } = generatedProgram(3000);
  fs.writeFileSync(program, text);
  const { cl, page: file } = convert(program, "-s", "0,0,5");
  const clText = fs.readFileSync(cl, "latin1");
  const moves = (clText.match(/GOTO\//g) || []).length;
  const page = await open(file);
  assert.equal(await page.evaluate(() => window.up2cl.moves), moves);
  assert.equal(await drawnMoves(page), moves);

  // Hover on block 1234 (a G01): its line, its text and its GOTO.
  // Block 1234 is a G01: its line, its text and its GOTO/ on hover.
  const block = 1234;
  // Drawn up to that block, the move is the last one: no later move lies over it.
  const move = await firstMoveOf(page, block);
  await page.$eval("#slider", (slider, value) => {
    slider.value = value;
    slider.dispatchEvent(new Event("input"));
  }, block);
  await settle(page);
  const point = await screenPoint(page, move);
  await page.mouse.move(point.x, point.y);
  await page.waitForSelector("#tip", { state: "visible" });
  const tip = await page.textContent("#tip");
  assert.match(tip, new RegExp(`строка ${block}(?!\\d)`));
  assert.ok(tip.includes(text.split("\r\n")[block - 1]), tip);
  assert.ok(tip.includes(expected.cl[block]), `${expected.cl[block]} in ${tip}`);

  // The messages list links the refused block and the invalid feed to their lines.
  const links = page.locator("#messages a");
  assert.equal(await links.count(), 2);
  await links.filter({ hasText: "строка 40" }).click();
  await settle(page);
  assert.match(await page.getAttribute("#listing .row[data-record='40']", "class"), /\bnote\b.*\bsel\b/);
  assert.match(await page.textContent("#messages"),
    /строка 40: ошибка: полная окружность: N40G02X0Y0I500 - удалите кадр из УП/);
  assert.match(await page.textContent("#messages"), /строка 41: ошибка: неверная подача F250 \(записана как 250\.0\)/);
});

test("every kind of warning is listed at its block, with the numbers its console line names", async () => {
  // Kinds of the high note bits too (block delete is bit 8, a far position bit 10).
  const program = path.join(outDir, "WARNED.UP");
  fs.writeFileSync(program, "G02X2000Y0I1000\r\n/G1X100\r\nG1X20000000\r\n");
  const page = await open(convert(program).page);
  const messages = await page.textContent("#messages");
  assert.match(messages, /строка 1: предупреждение: дуга не в одном квадранте: R=10\.00, конец на расстоянии 30\.00/);
  assert.match(messages, /строка 2: предупреждение: пропуск кадра \/ не действует/);
  assert.match(messages, /строка 3: предупреждение: координата дальше 100000 мм от нуля: X=200021\.00, Y=0\.00, Z=0\.00/);
});

test("a CL file drawn as a page lists its own lines", async () => {
  const { cl } = convert(copyInto(example), "-s", "0,0,5");
  const pageFile = path.join(outDir, "plotted.html");
  execFileSync(up2cl, ["-q", "--plot", "--html", "-o", pageFile, cl]);
  const page = await open(pageFile);
  const lineCount = fs.readFileSync(cl, "latin1").replace(/\r\n$/, "").split("\r\n").length;
  assert.equal(await page.evaluate(() => window.up2cl.records), lineCount);
  assert.equal(await drawnMoves(page), 13);
  assert.match(await page.textContent("aside h2"), /CL-файл/);
  // Line 10 is the GOTO/ that ends the first arc.
  await page.locator("#listing .row[data-record='9']").click();
  await settle(page);
  assert.equal(await page.textContent("#listing .row[data-record='9'] .ln"), "10");
  const move = await firstMoveOf(page, 9);
  assert.ok(isHighlight(await pixelAt(page, await screenPoint(page, move))));
});

test("pages of an empty program and of a CL file of odd bytes open and draw what there is", async () => {
  const empty = path.join(outDir, "EMPTY.UP");
  fs.writeFileSync(empty, "");
  const { page: emptyFile } = convert(empty);
  const emptyPage = await open(emptyFile);
  assert.equal(await emptyPage.evaluate(() => window.up2cl.moves), 0);
  assert.equal(await emptyPage.textContent("#count"), "кадр 0 из 0");

  const odd = path.join(outDir, "odd_t.dat");
  const bytes = Buffer.alloc(3000);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 7919 + (i >> 3) * 31) & 0xff;
  fs.writeFileSync(odd, Buffer.concat([Buffer.from("2 3 ##\r\n      FROM/0.00,0.00,0.00\r\n      GOTO/5.00,5.00,0.00\r\n"),
                                       bytes, Buffer.from("\r\n</script><b>\r\n      GOTO/9.00,1.00,0.00\r\n")]));
  const oddFile = path.join(outDir, "odd.html");
  try {
    execFileSync(up2cl, ["-q", "--plot", "--html", "-o", oddFile, odd], { stdio: ["ignore", "ignore", "pipe"] });
  } catch (error) {
    assert.equal(error.status, 1);  // the lines it cannot read are reported
  }
  const oddPage = await open(oddFile);
  assert.equal(await oddPage.evaluate(() => window.up2cl.moves), 2);
  assert.equal(await drawnMoves(oddPage), 2);
  assert.equal(await oddPage.locator("#listing .row").filter({ hasText: "</script><b>" }).count(), 1);
  assert.ok(await oddPage.locator("#messages a").count() > 0);
});

test("a helix has one colour whatever the form of its arcs, the same in the page and in the SVG", async () => {
  // Written as chords (--arcs lines) a helix has a new depth at every point;
  // its block keeps the one colour of its deepest Z.
  const program = "G1X2000Y1000F550\nZ-500\nG2X1000Y-1000Z-300I1000\nG1X-1000\nG3X-1000Y1000Z200J1000\nG1Z1300\nM30\n";
  const legends = [];
  for (const form of ["arcslp", "lines"]) {
    const folder = path.join(outDir, "helix-" + form);
    fs.mkdirSync(folder, { recursive: true });
    const file = path.join(folder, "HELIX.UP");
    fs.writeFileSync(file, program);
    const { page: pageFile } = convert(file, "-w", "--svg", "--arcs", form);
    const page = await open(pageFile);
    const shown = await page.$$eval(".swatch", (swatches) =>
      swatches.map((s) => s.parentElement.textContent.trim() + " " + getComputedStyle(s).backgroundColor));
    // The SVG's levels and colours, as the page shows them.
    const svg = fs.readFileSync(path.join(folder, "HELIX_t.svg"), "utf8");
    const colours = [...svg.matchAll(/\.z(\d)\{stroke:#([0-9a-f]{6})\}/g)].map((m) => {
      const v = parseInt(m[2], 16);
      return `rgb(${v >> 16}, ${(v >> 8) & 255}, ${v & 255})`;
    });
    const levels = [...svg.matchAll(/>(Z -?[0-9.]+)</g)].map((m) => m[1]);
    const zLevels = shown.filter((s) => s.startsWith("Z "));  // (the arcs' forms differ in off-circle ends)
    assert.deepEqual(zLevels, levels.map((z, k) => z + " " + colours[k]), form);
    legends.push(zLevels);
  }
  assert.deepEqual(legends[1], legends[0]);
  assert.equal(legends[0].length, 4);  // 0, -5, -6, -8
});

test("a page whose file name needs escapes draws, lists its blocks and shows the name as the console does", async () => {
  // Names as bytes: Cyrillic in KOI8-R and in CP866 (not UTF-8), and the
  // characters the page's data escapes.
  const names = [
    Buffer.from([0xe4, 0xe5, 0xf4, 0xe1, 0xec, 0xf8, 0x31]),  // ДЕТАЛЬ1 in KOI8-R
    Buffer.from([0x84, 0x85, 0x92, 0x80, 0x8b, 0x9c, 0x31]),  // ДЕТАЛЬ1 in CP866
    Buffer.from("A|B"), Buffer.from("OLD\\DETAL1"), Buffer.from("<b>x"), Buffer.from("TAB\tNAME"),
  ];
  const exampleText = fs.readFileSync(example);
  for (const [k, name] of names.entries()) {
    const folder = path.join(outDir, "name-" + k);
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(Buffer.concat([Buffer.from(folder + "/"), name, Buffer.from(".UP")]), exampleText);
    // The name goes to the program as bytes: through the shell's pattern.
    execFileSync("sh", ["-c", 'cd "$1" && "$2" -q --html -s 0,0,5 *.UP', "sh", folder, up2cl],
                 { stdio: ["ignore", "ignore", "pipe"] });
    const pageName = Buffer.concat([Buffer.from(folder + "/"), name, Buffer.from("_t.html")]);
    const copy = path.join(folder, "page.html");  // opened under a plain name: the name is not what is tested
    fs.copyFileSync(pageName, copy);
    const page = await open(copy);
    const shown = new TextDecoder().decode(Buffer.concat([name, Buffer.from(".UP")]));  // a UTF-8 terminal's view
    assert.equal(await drawnMoves(page), 13, shown);
    assert.equal(await page.locator("#listing .row").filter({ hasText: "N6G03X-1000Y1000I1000" }).count(), 1, shown);
    assert.equal(await page.textContent("header .name"), await page.evaluate(() =>
      JSON.parse(document.getElementById("up2cl-summary").textContent).words.file) + shown, shown);
    assert.equal(await page.title(), (shown + " — up2cl").replace(/\s+/g, " "));
  }
});

test("the page lists the console's messages: those of the whole program after the blocks', and a G18 file's banner", async () => {
  // Each case: the program, the exit status (null: not checked) and the options;
  // the page lists the console's messages.
  const cases = [
    ["EMPTYW.UP", Buffer.from(""), 0],
    ["LOWERW.UP", Buffer.from("n1g1x100\r\nn2y100\r\n"), 0],
    ["BINW.UP", Buffer.from(Array.from({ length: 2048 }, (_, i) => (i * 7) & 255)), 0],
    ["HUGEW.UP", Buffer.from("N1G1X100F12345678\r\nN2Y100\r\n"), 0],
    ["G18W.UP", Buffer.from("N1G1X100\r\nN2G18G02X1000Z1000I1000\r\nN3G17G1Y100\r\n"), 1],
    // Errors as the batch console says them; blocks whose messages come in another order than their kinds'.
    ["ERRW.UP", Buffer.from("N1G1X100F250\r\nN2G02X0Y0I500\r\nN3G1Y100Z1.5\r\nN4X10F12.5\r\n" +
      "/N5X100(X1)\r\nN6G1X1.5Y200000000\r\n"), null],
    // G-code: the moves without a feed made rapid, said at the first of them, between the others.
    ["RAPIDW.UP", Buffer.from("N1G1X100\r\nN2Y100\r\nN3X10F250\r\nN4G1X1.5Y200\r\n"), 0, ["--to", "gcode"]],
  ];
  for (const [name, bytes, status, options = []] of cases) {
    const program = path.join(outDir, name);
    fs.writeFileSync(program, bytes);
    const run = spawnSync(up2cl, ["--html", ...options, program], { encoding: "utf8" });
    if (status !== null) assert.equal(run.status, status, name);
    const console = run.stdout + run.stderr;
    const said = console.split("\n").filter((l) => /:\d+: (ошибка|предупреждение): /.test(l))
      .map((l) => l.replace(/^.*?:(\d+): /, "строка $1: "));
    assert.ok(said.length > 0, name);
    const page = await open(program.replace(/\.UP$/, options.length ? "_t.ngc.html" : "_t.html"));
    const listed = await page.$$eval("#messages > div", (items) => items.map((i) => i.textContent));
    assert.equal(listed.length, said.length, `${name}: ${listed.join(" | ")}`);
    for (const [k, line] of said.entries()) assert.equal(listed[k], line, name);
    assert.equal(await page.locator("#unusable").count(), status ? 1 : 0, name);
    if (status) assert.match(await page.textContent("#unusable"), /CL-файл использовать нельзя!/);
  }
});

test("a start that misses its arc's circle is joined to where the arc begins by a dashed piece, as in the SVG", async () => {
  // From 1,0 a quarter circle about 21,0 of radius 10: it begins at 11,0, 10 mm from the tool.
  const cl = path.join(outDir, "STARTOFF_t.dat");
  fs.writeFileSync(cl, "PARTNO/S\r\nUNITS/MM\r\nFROM/0.0000,0.0000,0.0000\r\nGOTO/1.0000,0.0000,0.0000\r\n" +
    "CIRCLE/21.0000,0.0000,0.0000,0.0000,0.0000,1.0000,10.0000\r\nGOTO/21.0000,-10.0000,0.0000\r\nFINI\r\n");
  const pageFile = path.join(outDir, "startoff.html");
  execFileSync(up2cl, ["-q", "--plot", "--html", "-o", pageFile, cl]);
  execFileSync(up2cl, ["-q", "--plot", cl]);
  assert.match(fs.readFileSync(cl.replace(/\.dat$/, ".svg"), "utf8"), /<path class="off"/);  // the SVG draws it so
  const page = await open(pageFile);
  const pieces = await page.evaluate(() => window.up2cl.offPiecesOf("plan"));
  assert.equal(pieces.length, 1, JSON.stringify(pieces));
  const [x0, y0, x1, y1] = pieces[0];
  const from = await page.evaluate(() => window.up2cl.screenPointAt(1, 0, 0));
  const begin = await page.evaluate(() => window.up2cl.screenPointAt(11, 0, 0));
  assert.ok(Math.hypot(x0 - from.x, y0 - from.y) < 0.5 && Math.hypot(x1 - begin.x, y1 - begin.y) < 0.5,
            `${pieces[0]} from ${JSON.stringify(from)} to ${JSON.stringify(begin)}`);
  // Along it the dashes' red and gaps, never the level's colour of a solid move.
  let red = 0;
  for (let k = 2; k < 40; ++k) {
    const t = k / 44, [r, g, b] = await pixelAt(page, { x: x0 + (x1 - x0) * t, y: y0 + (y1 - y0) * t });
    assert.ok(!(b > 120 && r < 90), `a solid move's colour ${[r, g, b]} at ${t}`);
    if (r > 140 && g < 100 && b < 100) ++red;
  }
  assert.ok(red >= 10, `${red} red pixels`);
  // A start on the circle has no such piece.
  fs.writeFileSync(cl, "PARTNO/S\r\nUNITS/MM\r\nFROM/0.0000,0.0000,0.0000\r\nGOTO/11.0000,0.0000,0.0000\r\n" +
    "CIRCLE/21.0000,0.0000,0.0000,0.0000,0.0000,1.0000,10.0000\r\nGOTO/21.0000,-10.0000,0.0000\r\nFINI\r\n");
  execFileSync(up2cl, ["-q", "--plot", "--html", "-o", pageFile, cl]);
  const onCircle = await open(pageFile);
  assert.deepEqual(await onCircle.evaluate(() => window.up2cl.offPiecesOf("plan")), []);
});

test("the side view XZ shares the plan's X axis, and opposite arrows on one line stay apart", async () => {
  // Wide in Y, narrow in Z: the views would fit X differently on their own.
  // Blocks 2 and 3 go along X and back at one depth.
  const program = path.join(outDir, "ALIGN.UP");
  fs.writeFileSync(program, "N1G1X-3000F4612\r\nN2X8000\r\nN3X-8000\r\nN4Y9000Z-500\r\nN5X12000\r\n");
  const page = await open(convert(program, "-w").page);
  const moves = await page.evaluate(() => window.up2cl.moves);
  for (let m = 0; m < moves; ++m) {
    const plan = await page.evaluate((k) => window.up2cl.screenPointOf(k, "plan"), m);
    const side = await page.evaluate((k) => window.up2cl.screenPointOf(k, "side"), m);
    assert.ok(Math.abs(plan.x - side.x) < 0.5, `move ${m}: x ${plan.x} in the plan, ${side.x} in the side view`);
  }
  // Still aligned after a zoom in either view.
  const box = await page.locator("#side").boundingBox();
  await page.mouse.move(box.x + box.width / 3, box.y + box.height / 2);
  await page.mouse.wheel(0, -300);
  await settle(page);
  const plan = await page.evaluate(() => window.up2cl.screenPointOf(1, "plan"));
  const side = await page.evaluate(() => window.up2cl.screenPointOf(1, "side"));
  assert.ok(Math.abs(plan.x - side.x) < 0.5, "aligned after a zoom");
  await page.click("#fit");
  await settle(page);
  const arrows = await page.evaluate(() => window.up2cl.arrowsOf("side"));
  assert.ok(arrows.length >= 2);
  for (const [i, a] of arrows.entries()) {
    for (const b of arrows.slice(i + 1)) {
      const opposite = Math.abs(Math.abs(a[2] - b[2]) - Math.PI) < 0.01;
      if (opposite) assert.ok(Math.hypot(a[0] - b[0], a[1] - b[1]) >= 6, `arrows at ${a} and ${b} overlap`);
    }
  }
});
