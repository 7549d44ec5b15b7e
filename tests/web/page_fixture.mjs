// What the page tests share: the layout's positions in twips and the model's constants, as the
// build wrote them from the program's tables (CALDOVAN_GEOMETRY names the file), the calibration
// the first picture shows, a static server for the site folder, and the page opened as the window.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { decodePng, same } from "./driver_common.mjs";

export const TITLE = "Solar Caldovan Engine a Repulsione Magnetica     by Quorvel";
if (!process.env.CALDOVAN_GEOMETRY) {
  throw new Error("CALDOVAN_GEOMETRY names no file: run this through ctest, or set it to " +
                  "tests/geometry.json in the build folder");
}
const GEOMETRY = JSON.parse(readFileSync(process.env.CALDOVAN_GEOMETRY, "utf8"));
export const TWIPS_PER_PIXEL = GEOMETRY.twipsPerPixel;
// The client area in pixels at scale 1.
export const CLIENT = GEOMETRY.client.map((twips) => Math.round(twips / TWIPS_PER_PIXEL));
export const FRM_ORIGIN = GEOMETRY.origins.Frm;
export const PCT_LEFT_TOP = GEOMETRY.controls.Pct.slice(0, 2);
export const PCT_ORIGIN = GEOMETRY.origins.Pct;
export const CHART = [PCT_LEFT_TOP[0] + PCT_ORIGIN[0], PCT_LEFT_TOP[1] + PCT_ORIGIN[1]];
// The colours by role, as the program's palette has them.
const PALETTE = GEOMETRY.palette;
export const INK = PALETTE.ink, CAL_GREY = PALETTE.calibrationGrey;
const { kg: KG, Tf: TF, Vmd: VMD, CrankX, CrankY } = GEOMETRY.model;
// The operating point at activation, and the hot wall of "150°".
export const START = [GEOMETRY.start.Tc, GEOMETRY.start.Vmm];
const TC = GEOMETRY.hotWallOptions.map((option) => option.Tc);
export const TC_150 = TC[2];

// Controls in window twips: left, top, width, height.
export const GO = GEOMETRY.controls.BtGo;
export const STOP = GEOMETRY.controls.BtStop;
export const EXIT = GEOMETRY.controls.btexit;
export const OPT_150 = GEOMETRY.controls["OpT(2)"];
export const CLEAR = GEOMETRY.controls.BtClear;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let failures = 0;
class CheckFailed extends Error {}
export function check(condition, what) {
  if (!condition) {
    failures += 1;
    console.log("FAILED:", what);
    throw new CheckFailed(what);
  }
  console.log("ok:", what);
}
// Whether a check has failed.
export const failed = () => failures > 0;

// Runs a part of a test that the rest does not depend on: a failure in it, said, ends the part
// alone, so that one run tells every fault it finds.
export async function part(f) {
  try {
    await f();
  } catch (e) {
    if (!(e instanceof CheckFailed)) {
      failures += 1;
      console.log("FAILED:", e.stack || e);
    }
  }
}

// Runs a page test's checks, then closes its browser and server and whatever `cleanup` closes,
// and ends the process with the test's status.
export async function runChecks({ browser, server, out, cleanup = () => {} }, checks) {
  try {
    await part(checks);
  } finally {
    await browser.close();
    server.close();
    cleanup();
  }
  const status = failed() ? 1 : 0;
  console.log(status ? `failed (screenshots in ${out})` : "all checks passed");
  process.exit(status);
}

function chartPressure(tc, vc, vf, vd) {
  const td = (TF + tc) / 2;
  const n = ((tc * TF) * td) * (-24 * KG);
  const s = ((tc * vf) * td + (TF * vc) * td) + (TF * vd) * tc;
  return n / s;
}

export function calibration(tc, vmm) {
  const vd = vmm / 2 + VMD / 10;
  const pmin = chartPressure(tc, 0, VMD, vd);
  const pmax = chartPressure(tc, VMD, 0, vd);
  const c = (vmm / 2 + VMD * 1.1) / 2;
  const r = (((tc - TF) * VMD) / (2 * tc)) / 2;
  return { pmin, pmax, patm: (pmin + pmax) / 2, c, r };
}

// The site folder from 127.0.0.1 on a free port; resolves to { url, close }.
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".png": "image/png", ".ttf": "font/ttf",
                ".txt": "text/plain; charset=utf-8" };
export async function serve(site) {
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
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Activation has run when the first frame has filled the membrane's volume label.
// While a reload is under way the new document may have no client area yet.
export const activated = (page, options = {}) =>
  page.waitFor(() => /\d/.test(document.querySelector("#client")?.textContent ?? ""), options);

// The page as the window, at a device scale; screenshots go to `out` as scale<S>-shot<N>.png.
export class Window {
  constructor(page, scale, out) {
    this.page = page;
    this.scale = scale;
    this.out = out;
    this.shots = 0;
    // Where the window's top left corner shows, in device pixels.
    this.origin = [0, 0];
  }
  static async open(browser, url, { scale = 1, width = CLIENT[0], height = CLIENT[1], out }) {
    const page = await browser.newPage({ width, height, deviceScaleFactor: scale });
    return Window.load(new Window(page, scale, out), url);
  }
  // Loads the page into a window made around an open tab.
  static async load(w, url) {
    mkdirSync(w.out, { recursive: true });
    await w.page.goto(url);
    await activated(w.page);
    await w.countFrames();
    await sleep(300);
    return w;
  }
  get errors() {
    return this.page.errors;
  }
  px(tx, ty) {
    return [this.origin[0] + Math.trunc((tx / TWIPS_PER_PIXEL) * this.scale),
            this.origin[1] + Math.trunc((ty / TWIPS_PER_PIXEL) * this.scale)];
  }
  chartPoint(x, y) {
    return this.px(CHART[0] + x, CHART[1] + y);
  }
  async click([left, top, width, height]) {
    await this.page.click((left + width / 2) / TWIPS_PER_PIXEL, (top + height / 2) / TWIPS_PER_PIXEL);
  }
  async grab() {
    this.shots += 1;
    const png = await this.page.screenshot();
    writeFileSync(join(this.out, `scale${this.scale}-shot${this.shots}.png`), png);
    return decodePng(png);
  }
  // Counts the frames, each of which draws on the main window's canvas between two waits, the
  // drawing calls and the module's waits; all only read.
  async countFrames() {
    await this.page.evaluate(() => {
      window.counts = { frames: 0, calls: 0, busy: 0, timed: 0, waits: 0 };
      // From a frame's first drawing call to its wait: the core and its canvas work.
      let start = -1;
      const wait = CaldovanPage.waitForEvent;
      CaldovanPage.waitForEvent = function () {
        window.counts.waits += 1;
        if (start >= 0) {
          window.counts.busy += performance.now() - start;
          window.counts.timed += 1;
          start = -1;
        }
        return wait.call(this);
      };
      for (const name of ["fillBackground", "clip", "line", "box", "fill", "arc"]) {
        const draw = CaldovanPage[name];
        CaldovanPage[name] = function (id, ...rest) {
          window.counts.calls += 1;
          if (id === 0 && start < 0) {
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
}

export const schematicBox = (w) => [...w.px(1000, FRM_ORIGIN[1]), ...w.px(6700, FRM_ORIGIN[1] + 6000)];
export const chartBox = (w) => [...w.chartPoint(30, -6450), ...w.chartPoint(8450, -30)];

// The first picture at the positions the desktop's end-to-end test probes, at any ratio: reaches
// in whole device pixels. `whole`: the screen shows the page and nothing else.
export async function initialProbes(w, { whole = true } = {}) {
  const s = w.scale;
  const reach = (pixels) => Math.ceil(pixels * s);
  const img = await w.grab();
  if (whole) {
    // A viewport that ends within a device pixel: Chromium's capture keeps that pixel, Firefox's
    // leaves it out.
    const fits = (shot, pixels) => shot === Math.round(pixels) || shot === Math.floor(pixels);
    check(fits(img.width, CLIENT[0] * s) && fits(img.height, CLIENT[1] * s),
          `page of ${img.width} x ${img.height} at scale ${s}`);
  }
  const fy = FRM_ORIGIN[1];
  check(same(img.at(...w.px(1115, fy + 3000)), PALETTE.hotWall), "hot wall");
  check(same(img.at(...w.px(1825, fy + 1100)), PALETTE.coldWall), "cold wall, upper part");
  check(same(img.at(...w.px(1825, fy + 5000)), PALETTE.coldWall), "cold wall, lower part");
  for (const y of [fy + 2350, fy + 3650]) {
    const colour = img.at(...w.px(1825, y));
    check(!same(colour, PALETTE.coldWall) && !same(colour, INK), `cold wall is open at y ${y} (${colour})`);
  }
  const [cx, cy] = [CrankX, CrankY + fy];
  for (const [x, y] of [[cx + 1305, cy], [cx, cy - 1305]]) {
    check(img.near(PALETTE.guideBars, ...w.px(x, y), reach(2)), `flywheel rim at (${x}, ${y})`);
  }
  check(img.near(INK, ...w.chartPoint(1300, 0), reach(1)), "volume axis");
  check(img.near(INK, ...w.chartPoint(0, -2000), reach(1)), "pressure axis");
  const { patm } = calibration(...START);
  check(same(img.at(...w.chartPoint(250, patm / 20)), PALETTE.calibrationSquare), "calibration square");
  const hottest = TC[TC.length - 1];
  check(img.near(PALETTE.hotWallIsotherm, ...w.chartPoint(8000, (-12 * KG * hottest) / 8000), reach(2)), `${hottest} K isotherm`);
  check(img.near(PALETTE.coldWallIsotherm, ...w.chartPoint(7000, (-12 * KG * TF) / 7000), reach(2)), `${TF} K isotherm`);
  const [x0, y0] = w.chartPoint(5500 - 100, -30);
  const [x1, y1] = w.chartPoint(6000 + 100, 30);
  check(img.find(PALETTE.cursor, x0, y0, x1, y1), "cursor dot on the volume axis");
  for (const [name, [l, t, bw, bh]] of [["Go", GO], ["Stop", STOP], ["X", EXIT]]) {
    const [bx0, by0] = w.px(l, t);
    const [bx1, by1] = w.px(l + bw, t + bh);
    let dark = false;
    for (let y = by0 + reach(3); y < by1 - reach(3); y++)
      for (let x = bx0 + reach(3); x < bx1 - reach(3); x++) dark ||= img.at(x, y).reduce((p, q) => p + q) < 200;
    check(dark, `button ${name} shows its caption`);
  }
  // The volume axis is one device pixel thick, and sharp: black on it, white above and below.
  // In device pixels as the page rounds them: the chart's box, then the axis inside it.
  const ax = w.origin[0] + Math.round((PCT_LEFT_TOP[0] / TWIPS_PER_PIXEL) * s) + Math.round(((PCT_ORIGIN[0] + 4250) * s) / TWIPS_PER_PIXEL);
  const ay = w.origin[1] + Math.round((PCT_LEFT_TOP[1] / TWIPS_PER_PIXEL) * s) + Math.round((PCT_ORIGIN[1] * s) / TWIPS_PER_PIXEL);
  check(same(img.at(ax, ay), INK) && !same(img.at(ax, ay - 1), INK) &&
        !same(img.at(ax, ay + 1), INK), "the volume axis is one sharp device pixel");
  return img;
}

// Go turns the engine and grows the trace. Returns the frame rate measured over a second and
// the busy time per frame in µs.
export async function turnsAfterGo(w) {
  await w.click(GO);
  await sleep(500);
  const a = await w.grab();
  const before = await w.counts();
  const t0 = Date.now();
  await sleep(1000);
  const after = await w.counts();
  const rate = ((after.frames - before.frames) * 1000) / (Date.now() - t0);
  const b = await w.grab();
  check(!a.region(...schematicBox(w)).equals(b.region(...schematicBox(w))), "the engine turns after Go");
  check(b.count(INK, ...chartBox(w)) > a.count(INK, ...chartBox(w)), "the PV trace grows");
  return { rate, perFrame: (1000 * (after.busy - before.busy)) / (after.timed - before.timed) };
}

export async function stops(w, what) {
  await w.click(STOP);
  await sleep(300);
  const c = await w.grab();
  await sleep(300);
  const d = await w.grab();
  check(c.region(...schematicBox(w)).equals(d.region(...schematicBox(w))), what);
}
