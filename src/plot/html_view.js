// The page of a run: reads the records the converter wrote into the page,
// draws the tool path in a plan view and a side view on canvases, and links
// every move with its row of the listing. Nothing is fetched: the page is
// one file that works offline.
"use strict";
(function () {
  const summary = JSON.parse(document.getElementById("up2cl-summary").textContent);
  const W = summary.words;

  /// A text field as the converter escaped it (see html_page.cpp); defined
  /// before the first field is read, the title being one.
  const escapes = { G: "\tGOTO/", f: "      FEDRAT/", n: "\n", l: "\n", r: "\r", t: "\t", _: " ", p: "|",
                    "?": "\ufffd" };
  function unescapeField(text) {
    if (text.indexOf("\\") < 0) return text;
    return text.replace(/\\(x[0-9a-f]{2}|A[^\\]*|.)/g, (all, e) => {
      if (e.length > 1 && e[0] === "x") {
        const code = parseInt(e.slice(1), 16);  // a control byte is shown by its symbol
        return String.fromCharCode(code < 0x20 ? 0x2400 + code : code === 0x7f ? 0x2421 : code);
      }
      if (e.length > 1 || e === "A") {
        const [a, b, r, sense] = e.slice(1).split(",");
        return "      ARCSLP/START," + a + ",ENDARC," + b + ",RADIUS," + r + (sense === "W" ? ",CLW" : ",CCLW");
      }
      return e in escapes ? escapes[e] : e;
    });
  }

  const title = unescapeField(document.getElementById("up2cl-title").textContent);
  document.title = title + " — up2cl";  // the <title> in the head holds the escaped form

  // The colours of the Z levels, highest first, as in the SVG picture: the
  // levels in use spread over the whole range, from blue to purple.
  const allColours = ["#1f4e9e", "#1b8fc9", "#00a087", "#2e9e3a", "#e07b00", "#d62728", "#a6195f", "#5e1a7a"];
  const levelColours = allColours.map((c, k) => {
    const n = summary.levels.length;  // levels in use (8 when banded)
    if (k >= n) return c;
    return n <= 1 ? allColours[0] : allColours[Math.floor((k * 7 + Math.floor((n - 1) / 2)) / (n - 1))];
  });
  const gotoStart = "      GOTO/";

  // ---------------------------------------------------------------- data

  /// A CL field or a CL file's line: lines parted by '|', a line that
  /// begins like a number a six-blank GOTO/.
  function clLines(field) {
    return field.split("|").map((line) => (/^[-+.0-9]/.test(line) ? gotoStart : "") + unescapeField(line)).join("\n");
  }

  /// An ARCSLP/ step's arc: its centre and the statement's radius and
  /// angles (the CL writer's degrees), from the start angle to the end
  /// angle in its sense (none when they are equal).
  function arcslpArc(v) {
    const a = Number(v[6]), b = Number(v[7]), clockwise = v[8][0] === "W";
    let ccw = (b - a) % 360;
    if (ccw < 0) ccw += 360;
    const sweep = ccw < 1e-9 || ccw > 360 - 1e-9 ? 0 : clockwise ? ccw - 360 : ccw;
    const rad = summary.halfTurn / 180;
    return [Number(v[3]), Number(v[4]), Number(v[5]), a * rad, sweep * rad, Number(v[8].slice(1) || 0)];
  }

  /// The statements of a "=" record, spelled from its steps in the legacy form.
  function spelledStatements(steps) {
    const out = [];
    for (const step of steps.split(" ")) {
      const v = step.slice(1);
      if (step[0] === "F") out.push("      FEDRAT/" + v);
      else if (step[0] === "L") out.push(gotoStart + v);
      else if (step[0] === "R") {
        const n = v.split(",");
        out.push("      ARCSLP/START," + n[6] + ",ENDARC," + n[7] + ",RADIUS," + n[5] + (n[8][0] === "W" ? ",CLW" : ",CCLW"),
                 "\tGOTO/" + n.slice(0, 3).join(","));
      }
    }
    return out.join("\n");
  }

  const timings = {};
  let clock = performance.now();
  function lap(name) { const now = performance.now(); timings[name] = Math.round(now - clock); clock = now; }
  timings.scriptStart = Math.round(clock);
  const rawRecords = document.getElementById("up2cl-records").textContent;
  const lines = rawRecords.split("\n");
  if (lines.length && lines[0] === "") lines.shift();
  if (lines.length && lines[lines.length - 1] === "") lines.pop();
  const recordCount = lines.length;
  lap("split");
  const base = summary.listingIsCl ? 0 : 1;  // a part program's row 0 is the start point

  const recLine = new Float64Array(recordCount);
  const recNotes = new Uint32Array(recordCount);  // every bit of `BlockNote`
  const recValues = new Map();  // record: the numbers its messages name
  const recOrder = new Map();  // record: the bit numbers of its messages as said, when not in bit order
  const recFirst = new Int32Array(recordCount + 1);  // first move of each record
  const recFlags = new Uint8Array(recordCount);      // 1 problem, 2 off-circle arc, 4 a message about the whole program

  let cap = 1024, moveCount = 0;
  let pts = new Float64Array(cap * 6);    // from x,y,z, to x,y,z
  let moveRec = new Int32Array(cap);
  let moveFeed = new Float64Array(cap);
  let moveArc = new Int32Array(cap);      // index into arcs, or -1
  const arcs = [];                        // [cx, cy, r, a0, sweep, off]
  const starts = [];                      // [x, y, z, record]
  const refused = [];                     // [x, y, z, record] of blocks refused or not converted
  const problemsOf = new Map();           // record → the texts of its problems

  function grow() {
    cap *= 2;
    const p = new Float64Array(cap * 6); p.set(pts); pts = p;
    const r = new Int32Array(cap); r.set(moveRec); moveRec = r;
    const f = new Float64Array(cap); f.set(moveFeed); moveFeed = f;
    const a = new Int32Array(cap); a.set(moveArc); moveArc = a;
  }

  (function parse() {
    let line = 0, x = 0, y = 0, z = 0, feed = NaN;
    for (let r = 0; r < recordCount; ++r) {
      const s = lines[r];
      let t1 = s.indexOf("\t");
      if (t1 < 0) t1 = s.length;
      let t2 = t1 < s.length ? s.indexOf("\t", t1 + 1) : -1;
      if (t2 < 0) t2 = s.length;
      let t3 = t2 < s.length ? s.indexOf("\t", t2 + 1) : -1;
      if (t3 < 0) t3 = s.length;
      const t4 = t3 < s.length ? s.indexOf("\t", t3 + 1) : -1;
      line = t4 >= 0 ? Number(s.slice(t4 + 1)) : line + 1;
      recLine[r] = line;
      if (t3 < s.length && (t4 < 0 ? s.length : t4) > t3 + 1) {
        // bits (":" and the bit numbers in the order said, when not that of the bits), then their numbers
        const notes = s.slice(t3 + 1, t4 < 0 ? s.length : t4).split(",");
        const [bits, order] = notes[0].split(":");
        recNotes[r] = Number(bits);
        if (order) recOrder.set(r, order.split(".").map(Number));
        if (notes.length > 1) recValues.set(r, notes.slice(1));
      }
      recFirst[r] = moveCount;
      if (recNotes[r] & summary.refusingNotes) refused.push([x, y, z, r]);
      if (t3 <= t2 + 1) continue;
      // Every step carries its numbers: the page reads no statement.
      const steps = s.slice(t2 + 1, t3).split(" ");
      for (const step of steps) {
        if (!step) continue;
        const kind = step[0];
        if (kind === "P") {
          if (!problemsOf.has(r)) problemsOf.set(r, []);
          problemsOf.get(r).push(unescapeField(step.slice(1)));
          recFlags[r] |= 1;
          continue;
        }
        const v = step.slice(1).split(",");
        if (kind === "F") { feed = Number(v[0]); continue; }
        const nx = v[0] === "" ? x : Number(v[0]);
        const ny = v[1] === "" ? y : Number(v[1]);
        const nz = v[2] === "" ? z : Number(v[2]);
        if (kind === "S") { x = nx; y = ny; z = nz; starts.push([x, y, z, r]); continue; }
        if (moveCount === cap) grow();
        const o = moveCount * 6;
        pts[o] = x; pts[o + 1] = y; pts[o + 2] = z; pts[o + 3] = nx; pts[o + 4] = ny; pts[o + 5] = nz;
        moveRec[moveCount] = r;
        moveFeed[moveCount] = feed;
        if (kind === "A" || kind === "R") {
          moveArc[moveCount] = arcs.length;
          // [cx, cy, r, a0, sweep, off]: off has 1 when the point misses the circle's end, 2 when the start misses its beginning
          const arc = kind === "A" ? [Number(v[3]), Number(v[4]), Number(v[5]), Number(v[6]), Number(v[7]), Number(v[8] || 0)]
                                   : arcslpArc(v);
          arcs.push(arc);
          if (arc[5]) recFlags[r] |= 2;
        } else {
          moveArc[moveCount] = -1;
        }
        ++moveCount;
        x = nx; y = ny; z = nz;
      }
    }
    recFirst[recordCount] = moveCount;
  })();
  lap("parse");
  // `lines` stays: the listing and the hover text read a record's fields from it when shown.

  /// The colour level of each move, as the SVG picture finds it: the
  /// deepest Z of its record's moves (a block's arc drawn as one move or as
  /// chords gets one colour).
  const moveLevel = new Uint8Array(moveCount);
  (function levels() {
    const L = summary.levels;
    const height = summary.highestDepth - summary.lowestDepth;
    for (let r = 0; r < recordCount; ++r) {
      let depth = Infinity;
      for (let m = recFirst[r]; m < recFirst[r + 1]; ++m) depth = Math.min(depth, pts[m * 6 + 2], pts[m * 6 + 5]);
      let level = 0;
      if (!summary.banded) {
        for (let k = 0; k < L.length; ++k) if (L[k][1] === depth) { level = k; break; }
      } else {
        level = Math.min(Math.max(Math.floor((summary.highestDepth - depth) / height * 8), 0), 7);
      }
      for (let m = recFirst[r]; m < recFirst[r + 1]; ++m) moveLevel[m] = level;
    }
  })();

  function recordFields(r) {
    const s = lines[r];
    let t1 = s.indexOf("\t");
    if (t1 < 0) t1 = s.length;
    let t2 = s.indexOf("\t", t1 + 1);
    if (t2 < 0) t2 = s.length;
    const text = s.slice(0, t1);
    const cl = s.slice(t1 + 1, t2);
    // "=": the block's statements are those its steps spell, with their numbers as written.
    let t3 = s.indexOf("\t", t2 + 1);
    if (t3 < 0) t3 = s.length;
    const statements = cl === "=" ? spelledStatements(s.slice(t2 + 1, t3)) : clLines(cl);
    return { text: summary.listingIsCl ? clLines(text) : unescapeField(text), cl: statements };
  }

  // A message's text: "%b" is the block, each "%v" the next of the numbers
  // the record's messages name (in the order the console said them).
  function noteTexts(r) {
    const out = [];
    const text = recordFields(r).text;
    const values = recValues.get(r) || [];
    let next = 0;
    const bits = recOrder.get(r) || summary.notes.map((_, bit) => bit);
    for (const bit of bits) {
      if (!(recNotes[r] & (1 << bit))) continue;
      out.push(unescapeField(summary.notes[bit]).replace("%b", () => text)
        .replace(/%v/g, () => (next < values.length ? values[next++] : "…")));
    }
    for (const text of problemsOf.get(r) || []) out.push(text);
    return out;
  }

  /// A message about the whole program: its text with its numbers.
  function programMessageText([, note, values]) {
    const bit = 31 - Math.clz32(note), numbers = values ? values.split(",") : [];
    let next = 0;
    return unescapeField(summary.notes[bit]).replace(/%v/g, () => (next < numbers.length ? numbers[next++] : "…"));
  }
  /// The record of a line of the part program, or -1.
  function recordOfLine(line) {
    for (let r = 0; r < recordCount; ++r) if (recLine[r] === line) return r;
    return -1;
  }
  const programRecords = summary.programMessages.map(([line, note]) => {
    const r = recordOfLine(line);
    if (r >= 0) recFlags[r] |= 4;  // its line is marked in the listing (and listed at the end)
    return r;
  });
  let unusable = false;
  for (let r = 0; r < recordCount && !unusable; ++r) unusable = (recNotes[r] & summary.spoilingNotes) !== 0;

  // ---------------------------------------------------------------- page

  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function fmt(v, d) {
    const s = v.toFixed(d);
    return /^-0(\.0*)?$/.test(s) ? s.slice(1) : s;
  }

  const header = el("header");
  const facts = el("div", "facts");
  header.append(el("div", "name", W.file + title));
  // A CL file that must not be used says so as loudly as the SVG does.
  if (unusable) {
    const banner = el("div", "unusable");
    banner.id = "unusable";
    banner.append(el("strong", "", W.unusable), el("span", "", W.unusableReason));
    header.append(banner);
  }
  header.append(facts);
  function fact(text, cls) { facts.append(el("span", cls, text)); }
  fact(W.moves + summary.moves + W.arcs + summary.arcs);
  fact(W.length + fmt(summary.length, 2) + W.mm);
  if (summary.extents) {
    const [lo, hi] = summary.extents;
    ["X", "Y", "Z"].forEach((a, i) => fact(a + ": " + fmt(lo[i], 2) + " … " + fmt(hi[i], 2) + W.mm));
  }
  fact(W.feeds + (summary.feeds.length ? summary.feeds.map((f) => fmt(f, 1)).join(", ") : W.noFeeds) +
       (summary.moreFeeds ? ", …" : ""));
  if (summary.tool) fact(summary.tool);
  if (summary.start) fact(W.startPoint + summary.start.map((v) => fmt(v, 2)).join(", "));
  fact(W.messages + summary.messages, summary.messages ? "warn" : "");
  if (summary.problems) fact(W.problems + summary.problems, "warn");
  const legend = el("div", "legend");
  legend.append(el("span", "", W.levels));
  summary.levels.forEach((range, k) => {
    const item = el("span");
    const sw = el("span", "swatch"); sw.style.background = levelColours[k];
    item.append(sw, "Z " + fmt(range[1], 2) + (summary.banded ? " … " + fmt(range[0], 2) : ""));
    legend.append(item);
  });
  if (summary.offCircleArcs) {
    const item = el("span", "warn");
    const sw = el("span", "swatch"); sw.style.background = "repeating-linear-gradient(90deg,#b3261e 0 5px,transparent 5px 8px)";
    item.append(sw, W.offCircle + summary.offCircleArcs);
    legend.append(item);
  }
  const startItem = el("span"); const sm = el("span", "mark"); sm.style.cssText = "border-radius:50%;background:#2e9e3a";
  startItem.append(sm, W.startMark);
  const endItem = el("span"); const em = el("span", "mark"); em.style.background = "#d62728";
  endItem.append(em, W.endMark);
  legend.append(startItem, endItem);
  header.append(legend);

  const main = el("main");
  const views = el("section"); views.id = "views";
  const toolbar = el("div", "toolbar");
  const fitButton = el("button", "", W.fit); fitButton.id = "fit";
  const xzButton = el("button", "on", "XZ"); xzButton.id = "side-xz";
  const yzButton = el("button", "", "YZ"); yzButton.id = "side-yz";
  toolbar.append(fitButton, xzButton, yzButton, el("span", "hint", W.hint));
  const planBox = el("div", "view"), sideBox = el("div", "view");
  const planCanvas = el("canvas"); planCanvas.id = "plan";
  const sideCanvas = el("canvas"); sideCanvas.id = "side";
  planBox.append(planCanvas);
  sideBox.append(sideCanvas);
  views.append(toolbar, planBox, sideBox);

  const aside = el("aside");
  const listing = el("div"); listing.id = "listing";
  const spacer = el("div", "spacer"); listing.append(spacer);
  const messagesBox = el("div"); messagesBox.id = "messages";
  aside.append(el("h2", "", summary.listingIsCl ? W.clTitle : W.program), listing);
  // The messages, when there are any (their number is in the title block).
  // Besides the conversion's messages, each arc whose end is not on its circle.
  // As many as the console said: an arc that misses its circle is told in its hover text.
  const messageCount = summary.messages;
  if (messageCount) aside.append(el("h2", "", W.messagesTitle + " (" + messageCount + ")"), messagesBox);
  main.append(views, aside);

  const footer = el("footer");
  const playButton = el("button", "", W.play); playButton.id = "play";
  const slider = el("input"); slider.type = "range"; slider.id = "slider";
  slider.min = 0; slider.max = recordCount - base; slider.value = recordCount - base;
  const countLabel = el("span", "count"); countLabel.id = "count";
  footer.append(playButton, slider, countLabel);
  const tip = el("div"); tip.id = "tip";
  document.body.append(header, main, footer, tip);

  // ---------------------------------------------------------------- state

  let shownRecords = recordCount;  // records drawn: the play position
  let selected = -1;                // selected record
  let hovered = -1;                 // move under the pointer
  let hoveredRow = -1;              // record of the listing line under the pointer
  let sideAxis = 0;                 // 0 XZ, 1 YZ

  function makeView(canvas, kind) {
    return { canvas, ctx: canvas.getContext("2d"), kind, sx: 1, sy: 1, ox: 0, oy: 0, w: 0, h: 0,
             left: 0, top: 22, bottom: 22, fitted: false, drawn: 0 };
  }
  const plan = makeView(planCanvas, "plan");
  const side = makeView(sideCanvas, "side");
  const allViews = [plan, side];

  /// The view's horizontal and vertical world coordinates of a point.
  function hv(view, x, y, z) {
    if (view.kind === "plan") return [x, y];
    return sideAxis === 0 ? [x, z] : [y, z];
  }
  function extentsOf(view) {
    const e = summary.extents || [[-5, -5, -5], [5, 5, 5]];
    const a = hv(view, e[0][0], e[0][1], e[0][2]), b = hv(view, e[1][0], e[1][1], e[1][2]);
    return [a[0], a[1], b[0], b[1]];
  }

  function fit(view) {
    let [x0, y0, x1, y1] = extentsOf(view);
    const margin = 16;
    const pw = Math.max(view.w - view.left - 2 * margin, 10), ph = Math.max(view.h - view.top - view.bottom - 2 * margin, 10);
    const spanX = Math.max(x1 - x0, 1e-6), spanY = Math.max(y1 - y0, 1e-6);
    if (view.kind === "plan") {
      let s = Math.min(pw / spanX, ph / spanY);
      if (x1 - x0 === 0 && y1 - y0 === 0) s = Math.min(pw, ph) / 10;
      view.sx = view.sy = s;
    } else {
      view.sx = x1 - x0 > 0 ? pw / spanX : Math.min(pw, ph) / 10;
      view.sy = y1 - y0 > 0 ? Math.min(view.sx, ph / spanY) : view.sx;
    }
    view.ox = view.left + margin + (pw - (x1 - x0) * view.sx) / 2 - x0 * view.sx;
    view.oy = view.h - view.bottom - margin - (ph - (y1 - y0) * view.sy) / 2 + y0 * view.sy;
    view.fitted = true;
  }

  // ---------------------------------------------------------------- drawing

  function niceStep(least) {
    const p = Math.pow(10, Math.floor(Math.log10(least)));
    for (const m of [1, 2, 5, 10]) if (m * p >= least) return m * p;
    return 10 * p;
  }
  function decimalsOf(step) { return Math.max(0, -Math.floor(Math.log10(step) + 1e-9)); }

  /// Grid lines at a step of 1, 2 or 5 times a power of ten, at least so far
  /// apart that the widest label of the axis fits between two of them.
  function drawGrid(view) {
    const c = view.ctx, w = view.w, h = view.h;
    c.font = "11px system-ui, sans-serif";
    const x0 = (view.left - view.ox) / view.sx, x1 = (w - view.ox) / view.sx;
    const y0 = (view.oy - (h - view.bottom)) / view.sy, y1 = (view.oy - view.top) / view.sy;
    let stepX = niceStep(60 / view.sx);
    for (let i = 0; i < 4; ++i) {
      const d = decimalsOf(stepX);
      const widest = Math.max(c.measureText(fmt(x0, d)).width, c.measureText(fmt(x1, d)).width);
      if (widest + 14 <= stepX * view.sx) break;
      stepX = niceStep(stepX * 1.01 * (widest + 14) / (stepX * view.sx));
    }
    const stepY = niceStep(Math.max(22 / view.sy, 1e-9));
    c.strokeStyle = "#e6e9ef"; c.lineWidth = 1;
    c.beginPath();
    const minorX = stepX / 5, minorY = stepY / 5;
    if (minorX * view.sx >= 8) for (let k = Math.ceil(x0 / minorX); k <= Math.floor(x1 / minorX); ++k) {
      const px = Math.round(view.ox + k * minorX * view.sx) + 0.5; c.moveTo(px, view.top); c.lineTo(px, h - view.bottom);
    }
    if (minorY * view.sy >= 8) for (let k = Math.ceil(y0 / minorY); k <= Math.floor(y1 / minorY); ++k) {
      const py = Math.round(view.oy - k * minorY * view.sy) + 0.5; c.moveTo(view.left, py); c.lineTo(w, py);
    }
    c.stroke();
    c.strokeStyle = "#c9cfd9"; c.fillStyle = "#5b6578";
    c.beginPath();
    c.textAlign = "center"; c.textBaseline = "top";
    const dX = decimalsOf(stepX), dY = decimalsOf(stepY);
    for (let k = Math.ceil(x0 / stepX); k <= Math.floor(x1 / stepX); ++k) {
      const px = Math.round(view.ox + k * stepX * view.sx) + 0.5;
      c.moveTo(px, view.top); c.lineTo(px, h - view.bottom);
      const label = fmt(k * stepX, dX), half = c.measureText(label).width / 2;
      if (px - half >= 2 && px + half <= w - 2) c.fillText(label, px, h - view.bottom + 5);
    }
    c.textAlign = "right"; c.textBaseline = "middle";
    for (let k = Math.ceil(y0 / stepY); k <= Math.floor(y1 / stepY); ++k) {
      const py = Math.round(view.oy - k * stepY * view.sy) + 0.5;
      c.moveTo(view.left, py); c.lineTo(w, py);
      if (py > view.top + 5 && py < h - view.bottom - 5) c.fillText(fmt(k * stepY, dY), view.left - 4, py);
    }
    c.stroke();
    c.strokeStyle = "#9aa3b2";
    c.strokeRect(view.left + 0.5, view.top + 0.5, w - view.left - 1, h - view.top - view.bottom - 1);
    const axes = view.kind === "plan" ? [W.xAxis, W.yAxis] : [sideAxis === 0 ? W.xAxis : W.yAxis, W.zAxis];
    const caption = view.kind === "plan" ? W.plan : sideAxis === 0 ? W.sideXz : W.sideYz;
    c.textBaseline = "middle"; c.fillStyle = "#3a4456";
    c.textAlign = "left";
    c.font = "600 12px system-ui, sans-serif";
    c.fillText(caption, view.left, view.top / 2 + 1);
    c.font = "11px system-ui, sans-serif";
    c.textAlign = "right";
    c.fillText(axes[0] + " →   " + axes[1] + " ↑", w - 6, view.top / 2 + 1);
  }

  /// The left margin that the vertical axis' labels need.
  function leftMargin(view) {
    const c = view.ctx;
    c.font = "11px system-ui, sans-serif";
    const y0 = (view.oy - (view.h - view.bottom)) / view.sy, y1 = (view.oy - view.top) / view.sy;
    const stepY = niceStep(Math.max(22 / view.sy, 1e-9)), d = decimalsOf(stepY);
    return Math.ceil(Math.max(c.measureText(fmt(y0, d)).width, c.measureText(fmt(y1, d)).width, 24)) + 10;
  }

  /// Screen point of a world point in the view.
  function toScreen(view, x, y, z) {
    const p = hv(view, x, y, z);
    return [view.ox + p[0] * view.sx, view.oy - p[1] * view.sy];
  }

  const arrowSpacing = 90;  // px of path between two arrows
  const arrowOffset = 4;    // px from the move to its arrow's axis, on the right of the way

  const vectorMost = 30000;  // moves in the frame up to which the path is stroked as vectors

  /// The number of moves [0, limit) whose box meets the frame, counted up to `most`.
  function movesInFrame(view, limit, most) {
    const plane = view.kind === "plan";
    const axisH = plane ? 0 : sideAxis, axisV = plane ? 1 : 2;
    const x0 = (view.left - view.ox) / view.sx, x1 = (view.w - view.ox) / view.sx;
    const y0 = (view.oy - (view.h - view.bottom)) / view.sy, y1 = (view.oy - view.top) / view.sy;
    let count = 0;
    for (let m = 0; m < limit && count <= most; ++m) {
      const o = m * 6;
      const ah = pts[o + axisH], bh = pts[o + 3 + axisH], av = pts[o + axisV], bv = pts[o + 3 + axisV];
      if (moveArc[m] < 0 && (Math.max(ah, bh) < x0 || Math.min(ah, bh) > x1 || Math.max(av, bv) < y0 || Math.min(av, bv) > y1)) continue;
      ++count;
    }
    return count;
  }

  const levelPixels = levelColours.map((c) => {
    const v = parseInt(c.slice(1), 16);  // ABGR as a little-endian Uint32 of the pixel's RGBA bytes
    return (0xff << 24 | (v & 0xff) << 16 | (v & 0xff00) | (v >> 16)) >>> 0;
  });

  /// Draws moves [0, limit) when the frame holds too many to stroke: each
  /// piece set pixel by pixel in the device's resolution, one pixel wide,
  /// so that a million moves take a fraction of a second at any zoom.
  function rasterPath(view, limit, c) {
    const ratio = window.devicePixelRatio || 1;
    const W = c.canvas.width, H = c.canvas.height;
    const image = c.createImageData(W, H);
    const pixels = new Uint32Array(image.data.buffer);
    const left = Math.ceil(view.left * ratio), top = Math.ceil(view.top * ratio);
    const right = Math.floor(view.w * ratio) - 1, bottom = Math.floor((view.h - view.bottom) * ratio) - 1;
    const plane = view.kind === "plan";
    const axisH = plane ? 0 : sideAxis, axisV = plane ? 1 : 2;
    const sx = view.sx * ratio, sy = view.sy * ratio, ox = view.ox * ratio, oy = view.oy * ratio;
    function line(ax, ay, bx, by, colour) {
      if ((ax < left && bx < left) || (ax > right && bx > right) || (ay < top && by < top) || (ay > bottom && by > bottom)) return;
      const n = Math.min(Math.ceil(Math.max(Math.abs(bx - ax), Math.abs(by - ay))), 1 << 14);
      const dx = n ? (bx - ax) / n : 0, dy = n ? (by - ay) / n : 0;
      let x = ax, y = ay;
      for (let i = 0; i <= n; ++i, x += dx, y += dy) {
        const px = Math.round(x), py = Math.round(y);
        if (px >= left && px <= right && py >= top && py <= bottom) pixels[py * W + px] = colour;
      }
    }
    let drawn = 0;
    for (let m = 0; m < limit; ++m) {
      const o = m * 6, colour = levelPixels[moveLevel[m]];
      const ax = ox + pts[o + axisH] * sx, ay = oy - pts[o + axisV] * sy;
      const bx = ox + pts[o + 3 + axisH] * sx, by = oy - pts[o + 3 + axisV] * sy;
      const a = moveArc[m] >= 0 ? arcs[moveArc[m]] : null;
      if (!a) {
        if ((ax < left && bx < left) || (ax > right && bx > right) || (ay < top && by < top) || (ay > bottom && by > bottom)) continue;
        ++drawn;
        line(ax, ay, bx, by, colour);
        continue;
      }
      ++drawn;
      const [cx, cy, r, a0, sw] = a, za = pts[o + 2], zb = pts[o + 5];
      const n = Math.min(Math.max(Math.ceil(Math.abs(sw) * r * Math.max(sx, sy) / 4), 1), 64);
      let px = ax, py = ay;
      for (let i = 0; i <= n; ++i) {
        const t = i / n, ang = a0 + sw * t;
        const wx = cx + r * Math.cos(ang), wy = cy + r * Math.sin(ang);
        const qx = ox + (plane || axisH === 0 ? wx : wy) * sx;
        const qy = oy - (plane ? wy : za + (zb - za) * t) * sy;
        line(px, py, qx, qy, colour);
        px = qx; py = qy;
      }
      line(px, py, bx, by, colour);
    }
    c.putImageData(image, 0, 0);
    view.drawn = drawn;
  }

  /// Draws moves [0, limit): one path per colour, pieces below half a pixel
  /// merged, pieces outside the frame left out, arrows along the way.
  function drawPath(view, limit, c) {
    const w = view.w, h = view.h - view.bottom, top = view.top;
    const paths = levelColours.map(() => new Path2D());
    const lastX = new Float64Array(8).fill(NaN), lastY = new Float64Array(8).fill(NaN);  // drawn
    const endX = new Float64Array(8).fill(NaN), endY = new Float64Array(8).fill(NaN);    // reached
    const arrows = [];
    const offPieces = new Path2D();
    const offList = [];  // the dashed pieces, for tests: [x0, y0, x1, y1] on the screen
    let run = 0, drawn = 0;
    const plane = view.kind === "plan";
    const axisH = plane ? 0 : sideAxis, axisV = plane ? 1 : 2;
    for (let m = 0; m < limit; ++m) {
      const o = m * 6;
      const ax = view.ox + pts[o + axisH] * view.sx, ay = view.oy - pts[o + axisV] * view.sy;
      const bx = view.ox + pts[o + 3 + axisH] * view.sx, by = view.oy - pts[o + 3 + axisV] * view.sy;
      const a = moveArc[m] >= 0 ? arcs[moveArc[m]] : null;
      let minX = Math.min(ax, bx), maxX = Math.max(ax, bx), minY = Math.min(ay, by), maxY = Math.max(ay, by);
      if (a) {
        const cx = view.ox + a[0] * view.sx, r = a[2] * view.sx;
        if (plane) { const cy = view.oy - a[1] * view.sy; minX = Math.min(minX, cx - r); maxX = Math.max(maxX, cx + r); minY = Math.min(minY, cy - r); maxY = Math.max(maxY, cy + r); }
        else { const cc = axisH === 0 ? cx : view.ox + a[1] * view.sx; minX = Math.min(minX, cc - r); maxX = Math.max(maxX, cc + r); }
      }
      const k = moveLevel[m];
      if (maxX < view.left || minX > w || maxY < top || minY > h) {
        if (endX[k] === endX[k] && (endX[k] !== lastX[k] || endY[k] !== lastY[k])) paths[k].lineTo(endX[k], endY[k]);
        endX[k] = NaN; lastX[k] = NaN;
        continue;
      }
      ++drawn;
      const p = paths[k];
      if (!(Math.abs(endX[k] - ax) < 0.01 && Math.abs(endY[k] - ay) < 0.01)) {
        if (endX[k] === endX[k] && (endX[k] !== lastX[k] || endY[k] !== lastY[k])) p.lineTo(endX[k], endY[k]);
        p.moveTo(ax, ay); lastX[k] = ax; lastY[k] = ay;
      }
      let length;
      if (a && (maxX - minX > 1 || maxY - minY > 1)) {
        if (endX[k] !== lastX[k] || endY[k] !== lastY[k]) p.lineTo(endX[k] === endX[k] ? endX[k] : ax, endY[k] === endY[k] ? endY[k] : ay);
        const [cxw, cyw, rw, a0, sw] = a;
        const za = pts[o + 2], zb = pts[o + 5];
        let sx0, sy0;
        if (plane) {
          const cx = view.ox + cxw * view.sx, cy = view.oy - cyw * view.sy, r = rw * view.sx;
          sx0 = cx + r * Math.cos(a0); sy0 = cy - r * Math.sin(a0);
          // As in the SVG: a start that misses the circle is joined to where the arc begins by a dashed piece.
          if (a[5] & 2) { offPieces.moveTo(ax, ay); offPieces.lineTo(sx0, sy0); offList.push([ax, ay, sx0, sy0]); p.moveTo(sx0, sy0); }
          else p.lineTo(sx0, sy0);
          p.arc(cx, cy, r, -a0, -(a0 + sw), sw > 0);
          length = Math.abs(sw) * r;
        } else {
          const n = Math.min(Math.max(Math.ceil(Math.abs(sw) * rw * Math.max(view.sx, view.sy) / 3), 2), 96);
          length = 0;
          let px = ax, py = ay;
          for (let i = 0; i <= n; ++i) {
            const t = i / n, ang = a0 + sw * t;
            const wx = cxw + rw * Math.cos(ang), wy = cyw + rw * Math.sin(ang);
            const qx = view.ox + (axisH === 0 ? wx : wy) * view.sx, qy = view.oy - (za + (zb - za) * t) * view.sy;
            if (i === 0 && (a[5] & 2)) { offPieces.moveTo(ax, ay); offPieces.lineTo(qx, qy); offList.push([ax, ay, qx, qy]); p.moveTo(qx, qy); }
            else p.lineTo(qx, qy);
            length += Math.hypot(qx - px, qy - py); px = qx; py = qy;
          }
        }
        // As in the SVG: the arc to its own end, then a dashed piece from there to the file's point.
        if (a[5] & 1) {
          const ex = plane ? view.ox + (cxw + rw * Math.cos(a0 + sw)) * view.sx
                           : view.ox + (axisH === 0 ? cxw + rw * Math.cos(a0 + sw) : cyw + rw * Math.sin(a0 + sw)) * view.sx;
          const ey = plane ? view.oy - (cyw + rw * Math.sin(a0 + sw)) * view.sy : view.oy - zb * view.sy;
          offPieces.moveTo(ex, ey); offPieces.lineTo(bx, by); offList.push([ex, ey, bx, by]);
          p.moveTo(bx, by);
        } else {
          p.lineTo(bx, by);
        }
        lastX[k] = bx; lastY[k] = by;
      } else {
        length = Math.hypot(bx - lastX[k], by - lastY[k]);
        if (Math.abs(bx - lastX[k]) >= 0.5 || Math.abs(by - lastY[k]) >= 0.5) { p.lineTo(bx, by); lastX[k] = bx; lastY[k] = by; }
        length = Math.hypot(bx - ax, by - ay);
      }
      endX[k] = bx; endY[k] = by;
      run += length;
      if (run >= arrowSpacing && length > 6 && arrows.length < 4000) {
        run = 0;
        let dx = bx - ax, dy = by - ay;
        let mx = (ax + bx) / 2, my = (ay + by) / 2;
        if (a && plane) {
          const cx = view.ox + a[0] * view.sx, cy = view.oy - a[1] * view.sy, r = a[2] * view.sx, mid = a[3] + a[4] / 2;
          mx = cx + r * Math.cos(mid); my = cy - r * Math.sin(mid);
          const s = a[4] > 0 ? 1 : -1;
          dx = -Math.sin(mid) * s; dy = -Math.cos(mid) * s;
        }
        if (dx !== 0 || dy !== 0) arrows.push([mx, my, Math.atan2(dy, dx), k]);
      }
    }
    for (let k = 0; k < 8; ++k) {
      if (endX[k] === endX[k] && (endX[k] !== lastX[k] || endY[k] !== lastY[k])) paths[k].lineTo(endX[k], endY[k]);
    }
    c.save();
    c.beginPath(); c.rect(view.left, top, w - view.left, h - top); c.clip();
    c.lineWidth = 1.6; c.lineJoin = "round"; c.lineCap = "round";
    for (let k = 0; k < 8; ++k) { c.strokeStyle = levelColours[k]; c.stroke(paths[k]); }
    c.strokeStyle = "#b3261e"; c.lineWidth = 1.4; c.setLineDash([5, 3]); c.stroke(offPieces); c.setLineDash([]);
    // Each arrow stands beside its move, on the right of its way: arrows of
    // opposite moves on one line stay apart instead of crossing into a ✕,
    // the mark of a refused block.
    view.arrows = arrows.map(([x, y, ang]) => [x - Math.sin(ang) * arrowOffset, y + Math.cos(ang) * arrowOffset, ang]);
    for (const [x, y, ang, k] of arrows) {
      c.save(); c.translate(x, y); c.rotate(ang); c.translate(0, arrowOffset);
      c.fillStyle = levelColours[k];
      c.beginPath(); c.moveTo(5, 0); c.lineTo(-4, -4); c.lineTo(-2, 0); c.lineTo(-4, 4); c.closePath(); c.fill();
      c.restore();
    }
    c.restore();
    view.drawn = drawn;
    view.offPieces = offList;
  }

  function drawMarks(view, limit, c) {
    c.save();
    c.beginPath(); c.rect(view.left, view.top, view.w - view.left, view.h - view.top - view.bottom); c.clip();
    for (const [x, y, z, r] of starts) {
      if (r >= shownRecords) continue;
      const [px, py] = toScreen(view, x, y, z);
      c.fillStyle = "#2e9e3a"; c.strokeStyle = "#fff"; c.lineWidth = 1.5;
      c.beginPath(); c.arc(px, py, 5, 0, 2 * Math.PI); c.fill(); c.stroke();
    }
    if (limit > 0) {
      const o = (limit - 1) * 6;
      const [px, py] = toScreen(view, pts[o + 3], pts[o + 4], pts[o + 5]);
      c.fillStyle = limit === moveCount ? "#d62728" : "#e07b00"; c.strokeStyle = "#fff"; c.lineWidth = 1.5;
      c.beginPath(); c.rect(px - 5, py - 5, 10, 10); c.fill(); c.stroke();
    }
    c.strokeStyle = "#b3261e"; c.lineWidth = 2;
    for (const [x, y, z, r] of refused) {
      if (r >= shownRecords) continue;
      const [px, py] = toScreen(view, x, y, z);
      c.beginPath(); c.moveTo(px - 5, py - 5); c.lineTo(px + 5, py + 5); c.moveTo(px + 5, py - 5); c.lineTo(px - 5, py + 5); c.stroke();
    }
    c.restore();
  }

  /// The moves of a record, or one move, drawn over the path.
  function drawMoves(view, from, to, colour, width) {
    const c = view.ctx;
    c.save();
    c.beginPath(); c.rect(view.left, view.top, view.w - view.left, view.h - view.top - view.bottom); c.clip();
    c.strokeStyle = colour; c.lineWidth = width; c.lineCap = "round"; c.lineJoin = "round";
    c.beginPath();
    for (let m = from; m < to; ++m) tracePiece(view, c, m);
    c.stroke();
    c.restore();
  }

  function tracePiece(view, c, m) {
    const o = m * 6;
    const [ax, ay] = toScreen(view, pts[o], pts[o + 1], pts[o + 2]);
    const [bx, by] = toScreen(view, pts[o + 3], pts[o + 4], pts[o + 5]);
    c.moveTo(ax, ay);
    const a = moveArc[m] >= 0 ? arcs[moveArc[m]] : null;
    if (a) {
      const n = 48;
      for (let i = 0; i <= n; ++i) {
        const t = i / n, ang = a[3] + a[4] * t;
        const [qx, qy] = toScreen(view, a[0] + a[2] * Math.cos(ang), a[1] + a[2] * Math.sin(ang),
                                  pts[o + 2] + (pts[o + 5] - pts[o + 2]) * t);
        c.lineTo(qx, qy);
      }
    }
    c.lineTo(bx, by);
  }

  function sizeView(view) {
    const rect = view.canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(Math.round(rect.width), 1), h = Math.max(Math.round(rect.height), 1);
    if (view.canvas.width !== Math.round(w * ratio) || view.canvas.height !== Math.round(h * ratio)) {
      view.canvas.width = Math.round(w * ratio); view.canvas.height = Math.round(h * ratio);
    }
    const changed = view.w !== w || view.h !== h;
    view.w = w; view.h = h;
    view.ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    return changed;
  }

  let frameAsked = false;
  function redraw() {
    if (!frameAsked) { frameAsked = true; requestAnimationFrame(render); }
  }
  /// The path layer of a view: drawn again only when what it shows changed;
  /// while the user zooms or pans a dense view, the last layer is moved and
  /// scaled instead, and drawn anew once the wheel or the pointer rests.
  function renderLayer(view, limit) {
    const ratio = window.devicePixelRatio || 1;
    if (!view.layer) view.layer = document.createElement("canvas");
    const layer = view.layer;
    if (layer.width !== view.canvas.width || layer.height !== view.canvas.height) {
      layer.width = view.canvas.width; layer.height = view.canvas.height;
    }
    const c = layer.getContext("2d");
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.clearRect(0, 0, layer.width, layer.height);
    view.dense = movesInFrame(view, limit, vectorMost) > vectorMost;
    if (view.dense) rasterPath(view, limit, c);
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    if (!view.dense) drawPath(view, limit, c);
    drawMarks(view, limit, c);
    view.layerAt = { sx: view.sx, sy: view.sy, ox: view.ox, oy: view.oy };
  }

  function render() {
    frameAsked = false;
    const started = performance.now();
    const limit = recFirst[shownRecords];
    const resizedViews = allViews.map((view) => sizeView(view));
    const refit = allViews.some((view) => !view.fitted), planRefit = !plan.fitted;
    for (const view of allViews) {
      if (!view.fitted) { view.left = 60; fit(view); view.left = leftMargin(view); fit(view); }
      else view.left = leftMargin(view);
    }
    // As in the SVG, the side view XZ shares the plan's X axis: one scale, one
    // left edge, the same X under each other.
    if (sideAxis === 0) {
      const left = Math.max(plan.left, side.left);
      if (refit) {
        plan.left = side.left = left;
        if (planRefit) fit(plan);
        const [, z0, , z1] = extentsOf(side);
        const ph = Math.max(side.h - side.top - side.bottom - 32, 10);
        side.sx = plan.sx; side.ox = plan.ox;
        side.sy = z1 - z0 > 0 ? Math.min(plan.sx, ph / (z1 - z0)) : plan.sx;
        side.oy = side.h - side.bottom - 16 - (ph - (z1 - z0) * side.sy) / 2 + z0 * side.sy;
      } else {
        plan.left = side.left = left;
      }
    }
    for (const [v, view] of allViews.entries()) {
      const resized = resizedViews[v];
      const key = [view.sx, view.sy, view.ox, view.oy, view.w, view.h, view.left, limit, sideAxis].join();
      const moved = view.layerKey !== key;
      const quick = moved && view.quick && view.dense && view.layerAt && !resized;
      if (moved && !quick) { renderLayer(view, limit); view.layerKey = key; }
      const c = view.ctx;
      c.clearRect(0, 0, view.w, view.h);
      drawGrid(view);
      c.save();
      c.beginPath(); c.rect(view.left, view.top, view.w - view.left, view.h - view.top - view.bottom); c.clip();
      const at = view.layerAt, kx = view.sx / at.sx, ky = view.sy / at.sy;
      c.drawImage(view.layer, view.ox - at.ox * kx, view.oy - at.oy * ky, view.w * kx, view.h * ky);
      c.restore();
      if (hovered >= 0 && hovered < limit) drawMoves(view, hovered, hovered + 1, "rgba(29, 36, 48, 0.85)", 3);
      if (hoveredRow >= 0 && hoveredRow < shownRecords) {
        drawMoves(view, recFirst[hoveredRow], recFirst[hoveredRow + 1], "rgba(29, 36, 48, 0.6)", 3);
      }
      if (selected >= 0) drawMoves(view, recFirst[selected], recFirst[selected + 1], "rgba(255, 196, 0, 0.9)", 5);
      view.canvas.dataset.drawn = view.drawn;
      view.canvas.dataset.dense = view.dense ? "1" : "0";
      view.canvas.dataset.scale = view.sx.toPrecision(8);
      view.canvas.dataset.origin = view.ox.toFixed(2) + "," + view.oy.toFixed(2);
    }
    countLabel.textContent = W.blockOf.replace("%1", shownRecords - base).replace("%2", recordCount - base);
    document.body.dataset.shownMoves = limit;
    timings.render = Math.round(performance.now() - started);
  }

  /// The user zooms or pans the view: quick frames now, a full one at rest.
  function interacting(view) {
    view.quick = true;
    clearTimeout(view.rest);
    view.rest = setTimeout(() => { view.quick = false; redraw(); }, 180);
  }

  // ---------------------------------------------------------------- listing

  const rowHeight = 18;
  const maxListingHeight = 3e7;  // a browser's element height stays below this
  const pool = [];
  let renderedFirst = -1;

  function listingHeight() { return Math.min(recordCount * rowHeight, maxListingHeight); }
  spacer.style.height = listingHeight() + "px";

  /// The first row shown at the listing's scroll position; the spacer is
  /// compressed beyond `maxListingHeight`, so rows are found by proportion.
  function firstRowAt(scrollTop) {
    const total = listingHeight(), visible = listing.clientHeight;
    if (recordCount * rowHeight <= maxListingHeight) return Math.floor(scrollTop / rowHeight);
    const rows = Math.ceil(visible / rowHeight);
    return Math.floor(scrollTop / Math.max(total - visible, 1) * Math.max(recordCount - rows, 0));
  }
  function scrollTopOf(row) {
    if (recordCount * rowHeight <= maxListingHeight) return row * rowHeight;
    const total = listingHeight(), visible = listing.clientHeight, rows = Math.ceil(visible / rowHeight);
    return row / Math.max(recordCount - rows, 1) * Math.max(total - visible, 1);
  }

  function renderListing(force) {
    const first = Math.max(0, firstRowAt(listing.scrollTop) - 2);
    const count = Math.ceil(listing.clientHeight / rowHeight) + 5;
    if (!force && first === renderedFirst && pool.length >= count) return;
    renderedFirst = first;
    while (pool.length < count) {
      const row = el("div", "row");
      row.append(el("span", "ln"), el("span", "tx"));
      listing.append(row); pool.push(row);
    }
    const exact = recordCount * rowHeight <= maxListingHeight;
    const firstVisible = firstRowAt(listing.scrollTop);
    for (let i = 0; i < pool.length; ++i) {
      const r = first + i, row = pool[i];
      if (r >= recordCount || i >= count) { row.style.display = "none"; continue; }
      row.style.display = "";
      row.style.top = (exact ? r * rowHeight : listing.scrollTop + (r - firstVisible) * rowHeight) + "px";
      row.dataset.record = r;
      const isStart = !summary.listingIsCl && r === 0;
      row.children[0].textContent = isStart ? "" : recLine[r];
      row.children[1].textContent = isStart ? W.startRow : recordFields(r).text;
      row.className = "row" + (recNotes[r] || (recFlags[r] & 5) ? " note" : "") + (recFlags[r] & 2 ? " off" : "") +
                      (r >= shownRecords ? " unshown" : "") + (r === shownRecords - 1 && shownRecords < recordCount ? " cur" : "") +
                      (r === selected ? " sel" : "");
    }
  }
  listing.addEventListener("scroll", () => renderListing(false));
  // The moves of the line under the pointer are shown in the views.
  listing.addEventListener("mouseover", (event) => {
    const row = event.target.closest(".row");
    const r = row ? Number(row.dataset.record) : -1;
    if (r !== hoveredRow) { hoveredRow = r; redraw(); }
  });
  listing.addEventListener("mouseleave", () => { hoveredRow = -1; redraw(); });
  listing.addEventListener("click", (event) => {
    const row = event.target.closest(".row");
    if (row) select(Number(row.dataset.record), false, true);
  });

  function scrollToRecord(r) {
    const top = scrollTopOf(r), visible = listing.clientHeight;
    const rowTop = recordCount * rowHeight <= maxListingHeight ? r * rowHeight : top;
    if (rowTop < listing.scrollTop || rowTop + rowHeight > listing.scrollTop + visible) {
      listing.scrollTop = Math.max(0, top - visible / 2 + rowHeight / 2);
    }
  }

  /// Selects a record: its row and its moves highlighted; from the listing
  /// the view is moved to show the moves when they are outside it.
  function select(r, scrollListing, showInView) {
    selected = r;
    if (scrollListing) scrollToRecord(r);
    if (showInView && recFirst[r] < recFirst[r + 1]) {
      for (const view of allViews) {
        let inside = false;
        for (let m = recFirst[r]; m < recFirst[r + 1] && !inside; ++m) {
          const [px, py] = toScreen(view, pts[m * 6 + 3], pts[m * 6 + 4], pts[m * 6 + 5]);
          inside = px >= view.left && px <= view.w && py >= view.top && py <= view.h - view.bottom;
        }
        if (!inside) {
          const m = recFirst[r], [px, py] = toScreen(view, pts[m * 6 + 3], pts[m * 6 + 4], pts[m * 6 + 5]);
          view.ox += (view.left + view.w) / 2 - px; view.oy += (view.top + view.h - view.bottom) / 2 - py;
        }
      }
    }
    document.body.dataset.selected = r;
    renderListing(true);
    redraw();
  }

  // ---------------------------------------------------------------- messages

  (function listMessages() {
    let shown = 0;
    const most = 2000;
    for (let r = 0; r < recordCount && shown < most; ++r) {
      if (!recNotes[r] && !(recFlags[r] & 3)) continue;
      for (const text of noteTexts(r)) {
        const item = el("div");
        const link = el("a", "", W.line + recLine[r]);
        link.dataset.record = r;
        item.append(link, ": " + text);
        messagesBox.append(item);
        ++shown;
      }
    }
    summary.programMessages.forEach((said, k) => {
      if (shown >= most) return;
      const item = el("div");
      const link = el("a", "", W.line + said[0]);
      if (programRecords[k] >= 0) link.dataset.record = programRecords[k];
      item.append(link, ": " + programMessageText(said));
      messagesBox.append(item);
      ++shown;
    });
    if (shown === 0) messagesBox.append(el("div", "", W.none));
    else if (messageCount > shown) messagesBox.append(el("div", "", "… " + (messageCount - shown)));
  })();
  messagesBox.addEventListener("click", (event) => {
    const link = event.target.closest("a");
    if (link && link.dataset.record !== undefined) select(Number(link.dataset.record), true, true);
  });

  // ---------------------------------------------------------------- hover

  /// The move nearest to a screen point within `reach` pixels, or -1.
  function moveAt(view, px, py, reach) {
    const limit = recFirst[shownRecords];
    let best = -1, bestDistance = reach;
    const plane = view.kind === "plan";
    const axisH = plane ? 0 : sideAxis, axisV = plane ? 1 : 2;
    for (let m = 0; m < limit; ++m) {
      const o = m * 6;
      const ax = view.ox + pts[o + axisH] * view.sx, ay = view.oy - pts[o + axisV] * view.sy;
      const bx = view.ox + pts[o + 3 + axisH] * view.sx, by = view.oy - pts[o + 3 + axisV] * view.sy;
      let d;
      const a = moveArc[m] >= 0 ? arcs[moveArc[m]] : null;
      if (a && plane) {
        const cx = view.ox + a[0] * view.sx, cy = view.oy - a[1] * view.sy, r = a[2] * view.sx;
        if (Math.abs(px - cx) > r + bestDistance || Math.abs(py - cy) > r + bestDistance) continue;
        let ang = Math.atan2(cy - py, px - cx);
        const lo = Math.min(a[3], a[3] + a[4]), hi = Math.max(a[3], a[3] + a[4]);
        while (ang < lo) ang += 2 * Math.PI;
        while (ang > hi + 1e-12 && ang - 2 * Math.PI >= lo) ang -= 2 * Math.PI;
        d = ang >= lo && ang <= hi ? Math.abs(Math.hypot(px - cx, py - cy) - r)
                                   : Math.min(Math.hypot(px - ax, py - ay), Math.hypot(px - bx, py - by));
      } else {
        if (px < Math.min(ax, bx) - bestDistance || px > Math.max(ax, bx) + bestDistance ||
            py < Math.min(ay, by) - bestDistance || py > Math.max(ay, by) + bestDistance) continue;
        const dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        const t = l2 > 0 ? Math.min(Math.max(((px - ax) * dx + (py - ay) * dy) / l2, 0), 1) : 0;
        d = Math.hypot(px - ax - t * dx, py - ay - t * dy);
      }
      if (d <= bestDistance) { bestDistance = d; best = m; }
    }
    return best;
  }

  function hoverText(m) {
    const r = moveRec[m];
    const f = recordFields(r);
    const parts = [];
    const head = el("div");
    head.append(el("b", "", summary.listingIsCl ? W.line + recLine[r] : (r === 0 ? W.startRow : W.line + recLine[r])));
    parts.push(head);
    if (f.text) { const d = el("div", "code", f.text); parts.push(d); }
    const cl = summary.listingIsCl ? "" : f.cl;
    if (cl) { parts.push(el("div", "", W.cl.trim())); parts.push(el("div", "code statements", cl)); }
    const feed = moveFeed[m];
    parts.push(el("div", "", W.feed + (feed === feed ? fmt(feed, 1) : "—")));
    for (const text of noteTexts(r)) parts.push(el("div", "warn", text));
    if (recFlags[r] & 2) parts.push(el("div", "warn", W.offCircleRow));
    return parts;
  }

  function showTip(m, clientX, clientY) {
    tip.replaceChildren(...hoverText(m));
    tip.style.display = "block";
    const box = tip.getBoundingClientRect();
    let x = clientX + 14, y = clientY + 14;
    if (x + box.width > window.innerWidth - 4) x = Math.max(4, clientX - box.width - 14);
    if (y + box.height > window.innerHeight - 4) y = Math.max(4, clientY - box.height - 14);
    tip.style.left = x + "px"; tip.style.top = y + "px";
  }
  function hideTip() { tip.style.display = "none"; }

  // ---------------------------------------------------------------- pointer

  for (const view of allViews) {
    const canvas = view.canvas;
    let drag = null, pendingMove = null, moveScheduled = false;
    canvas.addEventListener("wheel", (event) => {
      event.preventDefault();
      const rect = canvas.getBoundingClientRect();
      const mx = event.clientX - rect.left, my = event.clientY - rect.top;
      const f = Math.exp(-event.deltaY * (event.deltaMode === 1 ? 0.05 : 0.0015));
      view.ox = mx - (mx - view.ox) * f; view.oy = my - (my - view.oy) * f;
      view.sx *= f; view.sy *= f;
      if (sideAxis === 0) {  // the other view keeps the shared X axis, its own centre
        const other = view === plan ? side : plan, cy = (other.top + other.h - other.bottom) / 2;
        other.sx = view.sx; other.ox = view.ox; other.oy = cy - (cy - other.oy) * f; other.sy *= f;
        other.userMoved = true;
      }
      view.userMoved = true;
      interacting(view);
      hideTip();
      redraw();
    }, { passive: false });
    canvas.addEventListener("pointerdown", (event) => {
      drag = { x: event.clientX, y: event.clientY, ox: view.ox, oy: view.oy, moved: false };
      canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener("pointermove", (event) => {
      if (drag) {
        const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
        if (Math.abs(dx) + Math.abs(dy) > 3) { drag.moved = true; canvas.classList.add("dragging"); }
        if (drag.moved) {
          view.ox = drag.ox + dx; view.oy = drag.oy + dy; view.userMoved = true;
          if (sideAxis === 0) { const other = view === plan ? side : plan; other.ox = view.ox; other.userMoved = true; }
          interacting(view); hideTip(); redraw(); return;
        }
      }
      pendingMove = event;
      if (!moveScheduled) {
        moveScheduled = true;
        requestAnimationFrame(() => {
          moveScheduled = false;
          const e = pendingMove, rect = canvas.getBoundingClientRect();
          const m = moveAt(view, e.clientX - rect.left, e.clientY - rect.top, 6);
          if (m !== hovered) { hovered = m; redraw(); }
          if (m >= 0) showTip(m, e.clientX, e.clientY); else hideTip();
          document.body.dataset.hovered = m;
        });
      }
    });
    canvas.addEventListener("pointerleave", () => { hovered = -1; hideTip(); redraw(); });
    canvas.addEventListener("pointerup", (event) => {
      const wasDrag = drag && drag.moved;
      drag = null; canvas.classList.remove("dragging");
      if (wasDrag) return;
      const rect = canvas.getBoundingClientRect();
      const m = moveAt(view, event.clientX - rect.left, event.clientY - rect.top, 6);
      if (m >= 0) select(moveRec[m], true, false);
    });
  }

  fitButton.addEventListener("click", () => {
    for (const view of allViews) { view.fitted = false; view.userMoved = false; }
    redraw();
  });
  function setSide(axis) {
    sideAxis = axis;
    xzButton.classList.toggle("on", axis === 0); yzButton.classList.toggle("on", axis === 1);
    side.fitted = false; redraw();
  }
  xzButton.addEventListener("click", () => setSide(0));
  yzButton.addEventListener("click", () => setSide(1));

  // ---------------------------------------------------------------- play

  let playing = false, lastTick = 0;
  function setShown(n, follow) {
    shownRecords = Math.min(Math.max(n + base, base), recordCount);
    slider.value = shownRecords - base;
    if (follow && shownRecords > 0) scrollToRecord(shownRecords - 1);
    renderListing(true);
    redraw();
  }
  slider.addEventListener("input", () => setShown(Number(slider.value), true));
  function tick(time) {
    if (!playing) return;
    const perSecond = Math.max(4, (recordCount - base) / 20);  // the whole program in about 20 s
    const steps = Math.max(1, Math.round((time - lastTick) / 1000 * perSecond));
    if (time - lastTick >= 1000 / perSecond) {
      lastTick = time;
      const next = shownRecords - base + steps;
      setShown(next, true);
      if (next >= recordCount - base) { stop(); return; }
    }
    requestAnimationFrame(tick);
  }
  function stop() { playing = false; playButton.textContent = W.play; }
  playButton.addEventListener("click", () => {
    if (playing) { stop(); return; }
    if (shownRecords >= recordCount) setShown(0, true);
    playing = true; playButton.textContent = W.pause; lastTick = performance.now();
    requestAnimationFrame(tick);
  });

  // ---------------------------------------------------------------- start

  window.addEventListener("resize", () => { renderListing(true); redraw(); });
  new ResizeObserver(() => { for (const view of allViews) if (!view.userMoved) view.fitted = false; redraw(); renderListing(true); })
    .observe(planBox);

  /// For tests and for a user's console: where a move is on the screen.
  window.up2cl = {
    moves: moveCount,
    timings,
    records: recordCount,
    screenPointOf(m, viewName) {
      const view = viewName === "side" ? side : plan;
      const rect = view.canvas.getBoundingClientRect();
      const o = m * 6;
      let x, y, z;
      const a = moveArc[m] >= 0 ? arcs[moveArc[m]] : null;
      if (a) { const mid = a[3] + a[4] / 2; x = a[0] + a[2] * Math.cos(mid); y = a[1] + a[2] * Math.sin(mid); z = (pts[o + 2] + pts[o + 5]) / 2; }
      else { x = (pts[o] + pts[o + 3]) / 2; y = (pts[o + 1] + pts[o + 4]) / 2; z = (pts[o + 2] + pts[o + 5]) / 2; }
      const [px, py] = toScreen(view, x, y, z);
      return { x: rect.left + px, y: rect.top + py };
    },
    /// Where a point of the path is on the screen.
    screenPointAt(x, y, z, viewName) {
      const view = viewName === "side" ? side : plan, rect = view.canvas.getBoundingClientRect();
      const [px, py] = toScreen(view, x, y, z);
      return { x: rect.left + px, y: rect.top + py };
    },
    recordOf(m) { return moveRec[m]; },
    arrowsOf(viewName) { return (viewName === "side" ? side : plan).arrows || []; },
    /// The dashed pieces where moves miss their circles, as last drawn (window coordinates).
    offPiecesOf(viewName) {
      const view = viewName === "side" ? side : plan, rect = view.canvas.getBoundingClientRect();
      return (view.offPieces || []).map(([x0, y0, x1, y1]) => [rect.left + x0, rect.top + y0, rect.left + x1, rect.top + y1]);
    },
    movesOf(r) { return [recFirst[r], recFirst[r + 1]]; },
  };
  renderListing(true);
  render();
  document.body.dataset.ready = "1";
  timings.ready = Math.round(performance.now());
})();
