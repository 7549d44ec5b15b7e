// Serves the built page from 127.0.0.1, opens it in the system's headless Chromium over the
// DevTools protocol and uses it as a person would: probes the first picture at the positions the
// desktop's end-to-end test probes, turns the engine, stops it, picks an option, clears the chart,
// times a revolution and closes it with X. Positions come from the layout in twips.
//
//   node page_test.mjs <site folder> <folder for screenshots>
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { inflateSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const [site, out] = process.argv.slice(2);
if (!site || !out) throw new Error("usage: node page_test.mjs <site> <out>");
mkdirSync(out, { recursive: true });

const TITLE = "Solar Caldovan Engine a Repulsione Magnetica     by Quorvel";
const TWIPS_PER_PIXEL = 15;
const FRM_ORIGIN = [0, 800];
const PCT_LEFT_TOP = [8400, 360];
const PCT_ORIGIN = [300, 7000];
const CHART = [PCT_LEFT_TOP[0] + PCT_ORIGIN[0], PCT_LEFT_TOP[1] + PCT_ORIGIN[1]];
const RED = [255, 0, 0], BLUE = [0, 0, 255], GREEN = [0, 255, 0], BLACK = [0, 0, 0];
const RIM_GREY = [150, 150, 150], CAL_GREY = [170, 170, 170];
const KG = 5000, TF = 323, VMD = 10000;

// Controls in window twips: left, top, width, height.
const GO = [13080, 0, 615, 375];
const STOP = [15240, 0, 615, 375];
const EXIT = [15960, 0, 615, 375];
const FRM1 = [PCT_LEFT_TOP[0] + 2640, PCT_LEFT_TOP[1] + 120];
const OPT_150 = [FRM1[0] + 1440, FRM1[1] + 240, 735, 375];
const CLEAR = [PCT_LEFT_TOP[0] + 1800, PCT_LEFT_TOP[1] + 360, 615, 375];

let failures = 0;
function check(condition, what) {
  if (!condition) {
    failures += 1;
    console.log("FAILED:", what);
    throw new Error(what);
  }
  console.log("ok:", what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function chartPressure(tc, vc, vf, vd) {
  const td = (TF + tc) / 2;
  const n = ((tc * TF) * td) * (-24 * KG);
  const s = ((tc * vf) * td + (TF * vc) * td) + (TF * vd) * tc;
  return n / s;
}

function calibration(tc, vmm) {
  const vd = vmm / 2 + VMD / 10;
  const pmin = chartPressure(tc, 0, VMD, vd);
  const pmax = chartPressure(tc, VMD, 0, vd);
  const c = (vmm / 2 + VMD * 1.1) / 2;
  const r = (((tc - TF) * VMD) / (2 * tc)) / 2;
  return { pmin, pmax, patm: (pmin + pmax) / 2, c, r };
}

// 8-bit RGB or RGBA PNG, as Chromium writes its screenshots.
function decodePng(png) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos);
    const type = png.toString("latin1", pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error("unexpected PNG format");
    } else if (type === "IDAT") {
      data.push(body);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + i] = v & 255;
    }
  }
  return {
    width, height,
    at(x, y) {
      if (x < 0 || y < 0 || x >= width || y >= height) return null;
      const i = y * stride + x * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
    find(colour, x0, y0, x1, y1) {
      for (let y = Math.max(0, y0); y <= Math.min(height - 1, y1); y++)
        for (let x = Math.max(0, x0); x <= Math.min(width - 1, x1); x++)
          if (same(this.at(x, y), colour)) return true;
      return false;
    },
    near(colour, x, y, r) {
      return this.find(colour, x - r, y - r, x + r, y + r);
    },
    count(colour, x0, y0, x1, y1) {
      let n = 0;
      for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) n += same(this.at(x, y), colour);
      return n;
    },
    region(x0, y0, x1, y1) {
      const parts = [];
      for (let y = y0; y < y1; y++) parts.push(pixels.subarray(y * stride + x0 * channels, y * stride + x1 * channels));
      return Buffer.concat(parts);
    },
  };
}
const same = (a, b) => a !== null && a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// The page's files from 127.0.0.1 on a free port.
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".png": "image/png", ".ttf": "font/ttf",
                ".txt": "text/plain; charset=utf-8" };
const server = createServer((req, res) => {
  let path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname));
  if (path === "/") path = "/index.html";
  try {
    const body = readFileSync(join(site, path));
    res.writeHead(200, { "Content-Type": TYPES[extname(path)] || "application/octet-stream" });
    res.end(body);
  } catch {
    res.writeHead(404);
    res.end();
  }
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const url = `http://127.0.0.1:${server.address().port}/`;

const chromium = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"])
  .toString().trim();
const profile = mkdtempSync(join(tmpdir(), "caldovan-chromium-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                         userDataDir: profile });

// The page's console errors and uncaught exceptions, as they come.
function consoleErrors(page) {
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(e.message));
  return errors;
}

// Waits for the first frame; a page that never gets there says what its console said.
async function activated(page, errors) {
  try {
    await page.waitForFunction(() => /\d/.test(document.querySelector("#client").textContent));
  } catch (e) {
    e.message += ` (console: ${errors.length ? errors.join("; ") : "nothing"})`;
    throw e;
  }
}

class Window {
  constructor(page, scale) {
    this.page = page;
    this.scale = scale;
    this.shots = 0;
    this.errors = consoleErrors(page);
  }
  static async open(scale, width = 1219, height = 532) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: scale });
    const w = new Window(page, scale);
    await page.goto(url, { waitUntil: "load" });
    // Activation has run when the first frame has filled the membrane's volume label.
    await activated(page, w.errors);
    await w.countFrames();
    await sleep(300);
    return w;
  }
  px(tx, ty) {
    return [Math.trunc((tx / TWIPS_PER_PIXEL) * this.scale), Math.trunc((ty / TWIPS_PER_PIXEL) * this.scale)];
  }
  async click([left, top, width, height]) {
    const [x, y] = [(left + width / 2) / TWIPS_PER_PIXEL, (top + height / 2) / TWIPS_PER_PIXEL];
    await this.page.mouse.click(x, y);
  }
  async grab() {
    this.shots += 1;
    const png = await this.page.screenshot({ type: "png" });
    writeFileSync(join(out, `scale${this.scale}-shot${this.shots}.png`), png);
    return decodePng(png);
  }
  // Counts the frames, each of which begins by clearing the main window's canvas, and the
  // drawing calls; both only read.
  async countFrames() {
    await this.page.evaluate(() => {
      window.counts = { frames: 0, calls: 0, busy: 0, timed: 0 };
      // From a frame's first drawing call to its wait: the core and its canvas work.
      let start = -1;
      const wait = CaldovanPage.waitForEvent;
      CaldovanPage.waitForEvent = function () {
        if (start >= 0) {
          window.counts.busy += performance.now() - start;
          window.counts.timed += 1;
          start = -1;
        }
        return wait.call(this);
      };
      for (const name of ["clear", "line", "box", "fill", "arc"]) {
        const draw = CaldovanPage[name];
        CaldovanPage[name] = function (id, ...rest) {
          window.counts.calls += 1;
          if (name === "clear" && id === 0) {
            window.counts.frames += 1;
            start = performance.now();
          }
          return draw.call(this, id, ...rest);
        };
      }
    });
  }
  counts() {
    return this.page.evaluate(() => ({ ...window.counts }));
  }
  text(row) {
    return this.page.evaluate((r) => document.querySelectorAll("#client *")[r]?.textContent, row);
  }
}

function chartPoint(w, x, y) {
  return w.px(CHART[0] + x, CHART[1] + y);
}

async function initialProbes(w) {
  const s = w.scale;
  const img = await w.grab();
  check(img.width === 1219 * s && img.height === 532 * s, `page of ${img.width} x ${img.height} at scale ${s}`);
  const fy = FRM_ORIGIN[1];
  check(same(img.at(...w.px(1115, fy + 3000)), RED), "hot wall is red");
  check(same(img.at(...w.px(1825, fy + 1100)), BLUE), "cold wall, upper part, is blue");
  check(same(img.at(...w.px(1825, fy + 5000)), BLUE), "cold wall, lower part, is blue");
  for (const y of [fy + 2350, fy + 3650]) {
    const colour = img.at(...w.px(1825, y));
    check(!same(colour, BLUE) && !same(colour, BLACK), `cold wall is open at y ${y} (${colour})`);
  }
  const [cx, cy] = [5300, 3000 + fy];
  for (const [x, y] of [[cx + 1305, cy], [cx, cy - 1305]]) {
    check(img.near(RIM_GREY, ...w.px(x, y), 2 * s), `flywheel rim at (${x}, ${y})`);
  }
  check(img.near(BLACK, ...chartPoint(w, 1300, 0), s), "volume axis");
  check(img.near(BLACK, ...chartPoint(w, 0, -2000), s), "pressure axis");
  const { patm } = calibration(373, 1000);
  check(same(img.at(...chartPoint(w, 250, patm / 20)), GREEN), "green calibration square");
  check(img.near(RED, ...chartPoint(w, 8000, (-12 * KG * 473) / 8000), 2 * s), "473 K isotherm");
  check(img.near(BLUE, ...chartPoint(w, 7000, (-12 * KG * 323) / 7000), 2 * s), "323 K isotherm");
  const [x0, y0] = chartPoint(w, 5500 - 100, -30);
  const [x1, y1] = chartPoint(w, 6000 + 100, 30);
  check(img.find(RED, x0, y0, x1, y1), "red cursor dot on the volume axis");
  for (const [name, [l, t, bw, bh]] of [["Go", GO], ["Stop", STOP], ["X", EXIT]]) {
    const [bx0, by0] = w.px(l, t);
    const [bx1, by1] = w.px(l + bw, t + bh);
    let dark = false;
    for (let y = by0 + 3 * s; y < by1 - 3 * s; y++)
      for (let x = bx0 + 3 * s; x < bx1 - 3 * s; x++) dark ||= img.at(x, y).reduce((p, q) => p + q) < 200;
    check(dark, `button ${name} shows its caption`);
  }
  // The volume axis is one device pixel thick, and sharp: black on it, white above and below.
  // In device pixels as the page rounds them: the chart's box, then the axis inside it.
  const ax = Math.round((PCT_LEFT_TOP[0] / TWIPS_PER_PIXEL)) * s + Math.round(((PCT_ORIGIN[0] + 4250) * s) / TWIPS_PER_PIXEL);
  const ay = Math.round((PCT_LEFT_TOP[1] / TWIPS_PER_PIXEL)) * s + Math.round((PCT_ORIGIN[1] * s) / TWIPS_PER_PIXEL);
  check(same(img.at(ax, ay), BLACK) && !same(img.at(ax, ay - 1), BLACK) &&
        !same(img.at(ax, ay + 1), BLACK), "the volume axis is one sharp device pixel");
  return img;
}

const schematicBox = (w) => [...w.px(1000, FRM_ORIGIN[1]), ...w.px(6700, FRM_ORIGIN[1] + 6000)];
const chartBox = (w) => [...chartPoint(w, 30, -6450), ...chartPoint(w, 8450, -30)];

function greyColumn(img, w, x, top, bottom) {
  const [px] = chartPoint(w, x, 0);
  const [, y0] = chartPoint(w, 0, top);
  const [, y1] = chartPoint(w, 0, bottom);
  let hits = 0;
  for (let y = y0; y < y1; y++) hits += img.near(CAL_GREY, px, y, 1);
  return hits > (y1 - y0) / 2;
}

async function scenario(w) {
  check(await w.page.evaluate(() => document.querySelector("title").textContent) === TITLE,
        "the page's title is the window's");
  await initialProbes(w);

  let before = await w.counts();
  await sleep(1000);
  let after = await w.counts();
  check(after.calls === before.calls, `standing still the page draws nothing (${after.calls - before.calls} calls)`);

  await w.click(GO);
  await sleep(500);
  const a = await w.grab();
  before = await w.counts();
  const t0 = Date.now();
  await sleep(1000);
  after = await w.counts();
  const rate = ((after.frames - before.frames) * 1000) / (Date.now() - t0);
  const b = await w.grab();
  check(!a.region(...schematicBox(w)).equals(b.region(...schematicBox(w))), "the engine turns after Go");
  check(b.count(BLACK, ...chartBox(w)) > a.count(BLACK, ...chartBox(w)), "the PV trace grows");
  check(rate > 90 && rate < 110, `about 100 frames a second (${rate.toFixed(1)})`);
  // A figure, not a check: timings belong to benchmarks.
  const perFrame = (1000 * (after.busy - before.busy)) / (after.timed - before.timed);
  console.log(`figure: one frame of the core with its canvas work takes ${perFrame.toFixed(0)} µs`);
  check(await w.page.evaluate(() => document.querySelector('[aria-label="Chiudi"]').hidden),
        "X is hidden while the engine turns");

  // A revolution: the energy label is written once per turn of the crank.
  const turns = await w.page.evaluate(() => new Promise((resolve) => {
    const row = Number(document.querySelector('[aria-label="Energia per giro"]').dataset.row);
    const times = [];
    const setCaption = CaldovanPage.setCaption;
    CaldovanPage.setCaption = function (r, text) {
      if (r === row) times.push(performance.now());
      if (times.length === 3) resolve(times);
      return setCaption.call(this, r, text);
    };
  }));
  const revolution = (turns[2] - turns[0]) / 2000;
  check(Math.abs(revolution - 3) <= 0.03, `a revolution takes ${revolution.toFixed(4)} s`);

  // Closing the tab while the engine turns asks first.
  let asked = false;
  const onDialog = async (dialog) => {
    asked = dialog.type() === "beforeunload";
    await dialog.dismiss();
  };
  w.page.on("dialog", onDialog);
  await w.page.close({ runBeforeUnload: true });
  await sleep(500);
  w.page.off("dialog", onDialog);
  check(asked && !w.page.isClosed(), "leaving the page while the engine turns asks first");

  // Clear runs its frame inside a frame's wait; the run goes on around it.
  await w.click(CLEAR);
  await sleep(300);
  before = await w.counts();
  const e = await w.grab();
  await sleep(500);
  const f = await w.grab();
  after = await w.counts();
  check(!e.region(...schematicBox(w)).equals(f.region(...schematicBox(w))) &&
        after.frames - before.frames > 40, "Clear while turning: the engine turns on");

  // Go inside a run starts a nested run; one Stop ends both.
  await w.click(GO);
  await sleep(300);
  await w.click(STOP);
  await sleep(300);
  const c = await w.grab();
  await sleep(300);
  const d = await w.grab();
  check(c.region(...schematicBox(w)).equals(d.region(...schematicBox(w))), "Go twice, then Stop once halts the engine");

  await w.click(OPT_150);
  await sleep(500);
  let img = await w.grab();
  const cal = calibration(423, 1000);
  check(greyColumn(img, w, cal.c - cal.r, -5800, -200) && greyColumn(img, w, cal.c + cal.r, -5800, -200),
        '"150°" draws the grey volume lines');
  check(img.near(CAL_GREY, ...chartPoint(w, 7000, cal.pmin), 1), "grey line at the lowest pressure");
  check(img.near(CAL_GREY, ...chartPoint(w, 7000, cal.pmax), 1), "grey line at the highest pressure");
  check(await w.page.evaluate(() => document.querySelector('[aria-label="Energia per giro"]').textContent) === "calcolo...",
        "the energy waits for a whole revolution again");

  await w.click(CLEAR);
  await sleep(500);
  img = await w.grab();
  check(!greyColumn(img, w, cal.c - cal.r, -5800, -200), "Clear erases the grey lines");

  await w.click(EXIT);
  await sleep(300);
  const ended = await w.page.evaluate(() => ({
    notice: !document.getElementById("ended").hidden,
    text: document.getElementById("ended").textContent,
    stage: document.getElementById("stage").hidden,
  }));
  check(ended.notice && ended.stage && /terminato/.test(ended.text), "X ends the program and says so");
  before = await w.counts();
  await sleep(300);
  after = await w.counts();
  check(after.calls === before.calls, "nothing runs after the end");
  await w.page.click("#restart");
  await w.page.waitForFunction(() => /\d/.test(document.querySelector("#client").textContent));
  check(await w.page.evaluate(() => !document.getElementById("stage").hidden), "the page starts again");
}

async function fits() {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 400, deviceScaleFactor: 1 });
  const errors = consoleErrors(page);
  await page.goto(url, { waitUntil: "load" });
  await activated(page, errors);
  const box = await page.evaluate(() => {
    const r = document.getElementById("client").getBoundingClientRect();
    return { right: r.right, bottom: r.bottom, width: r.width };
  });
  check(box.right <= 800 && box.bottom <= 400 && box.width > 700, `a smaller window shows the whole page, scaled (${JSON.stringify(box)})`);
  await page.close();
}

let status = 0;
try {
  const w = await Window.open(1);
  await scenario(w);
  check(w.errors.length === 0, `no console error (${w.errors.join("; ")})`);
  await w.page.close();
  const w2 = await Window.open(2);
  await initialProbes(w2);
  check(w2.errors.length === 0, `no console error at scale 2 (${w2.errors.join("; ")})`);
  await fits();
} catch (e) {
  if (!failures) console.log("FAILED:", e.stack || e);
  status = 1;
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(status ? `failed (screenshots in ${out})` : "all checks passed");
process.exit(status);
