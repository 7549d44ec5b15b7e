// The page at every pixel ratio and on every screen. Each canvas must show its backing store one
// pixel to one device pixel, and the module must draw at that ratio: the first picture is probed
// at the ratios of common screens and zooms, again after the ratio changes under a loaded page,
// and on phones and tablets, whose page must fit and answer a tap. The canvases that the
// difference layer keeps are compared, frame by frame, with a page that draws plainly.
//
//   node page_ratio_test.mjs <site folder> <folder for screenshots>
import { decodePng, lacks, launch, same, showsRatio, skipUnlessBrowser, skipping } from "./browsers.mjs";
import {
  CLIENT, GO, STOP, Window, activated, check, initialProbes, part, runChecks, serve, sleep,
} from "./page_fixture.mjs";

const [site, out] = process.argv.slice(2);
if (!site || !out) throw new Error("usage: node page_ratio_test.mjs <site> <out>");
skipUnlessBrowser();

const RATIOS = [1, 1.25, 1.5, 1.75, 2];

// Headless Chromium runs the page's media queries under a new emulated screen only when it
// makes a frame for the screen: a screenshot makes one. The other engines need none, and
// take none amiss.
const settle = (page) => page.screenshot();

// Counts what the module asks of the page, waits for events aside, and its waits: one a frame
// while it turns.
const countCalls = (page) => page.evaluate(() => {
  if (window.moduleCalls !== undefined) return;
  window.moduleCalls = 0;
  window.waits = 0;
  const quiet = ["pending", "nextEvent", "waitForEvent"];
  for (const [name, f] of Object.entries(CaldovanPage)) {
    if (typeof f !== "function") continue;
    CaldovanPage[name] = function (...args) {
      if (name === "waitForEvent") window.waits += 1;
      else if (!quiet.includes(name)) window.moduleCalls += 1;
      return f.apply(this, args);
    };
  }
});
const waits = (page) => page.evaluate(() => window.waits);

// Waits until the module has handled every queued event and asks nothing more of the page.
async function idle(page) {
  await countCalls(page);
  let last = -1;
  for (let i = 0; i < 200; i++) {
    const now = await page.evaluate(() => (CaldovanPage.pending() ? -1 : window.moduleCalls));
    if (now >= 0 && now === last) return;
    last = now;
    await sleep(30);
  }
  throw new Error("the page does not come to rest");
}

// The canvases that show, with their backing stores as PNG and their place in device pixels.
function shownCanvases(page) {
  return page.evaluate(() => {
    const dpr = window.devicePixelRatio;
    return [...document.querySelectorAll("#client canvas")].flatMap((c, index) => {
      const r = c.getBoundingClientRect();
      if (!r.width) return [];
      return [{ index, left: Math.round(r.left * dpr), top: Math.round(r.top * dpr),
                shownWidth: Math.round(r.right * dpr) - Math.round(r.left * dpr),
                shownHeight: Math.round(r.bottom * dpr) - Math.round(r.top * dpr),
                width: c.width, height: c.height, png: c.toDataURL("image/png") }];
    });
  });
}

// Each shown canvas, alone on the screen, shows exactly the pixels of its backing store: none is
// resampled, and none is larger or smaller than the device pixels it covers.
async function canvasesShowUnresampled(w, what) {
  const canvases = await shownCanvases(w.page);
  for (const c of canvases) {
    await w.page.evaluate((index) => {
      const style = document.createElement("style");
      style.id = "only-canvas";
      style.textContent = "#client * { visibility: hidden !important; } " +
                          "#client canvas.only { visibility: visible !important; }";
      document.head.appendChild(style);
      document.querySelectorAll("#client canvas")[index].classList.add("only");
    }, c.index);
    const shot = await w.page.pixels();
    await w.page.evaluate(() => {
      document.getElementById("only-canvas").remove();
      document.querySelector("#client canvas.only").classList.remove("only");
    });
    const backing = decodePng(Buffer.from(c.png.split(",")[1], "base64"));
    // Firefox's capture leaves out a last device pixel that the viewport covers in part.
    const right = Math.min(c.width, shot.width - c.left), bottom = Math.min(c.height, shot.height - c.top);
    let differing = 0;
    for (let y = 0; y < bottom; y++)
      for (let x = 0; x < right; x++)
        differing += !same(shot.at(c.left + x, c.top + y), backing.at(x, y));
    check(c.width === c.shownWidth && c.height === c.shownHeight && differing === 0 &&
          right >= c.width - 1 && bottom >= c.height - 1,
          `${what}: canvas ${c.index} of ${c.width} x ${c.height} shows on ${c.shownWidth} x ` +
          `${c.shownHeight} device pixels, ${differing} of them different`);
  }
}

// Changes the screen's ratio under the loaded page, as a move to another screen does, or its
// size in CSS pixels and its ratio together, as a browser zoom does.
async function changeScreen(w, { width = CLIENT[0], height = CLIENT[1], deviceScaleFactor }) {
  await w.page.emulate({ width, height, deviceScaleFactor });
  await settle(w.page);
  await idle(w.page);
}

async function probesAt(browser, url, scale) {
  const w = await Window.open(browser, url, { scale, out });
  await initialProbes(w);
  await canvasesShowUnresampled(w, `at ratio ${scale}`);
  check(w.errors.length === 0, `no console error at ratio ${scale} (${w.errors.join("; ")})`);
  await w.page.close();
}

// Loaded at one ratio and moved to others: the first picture is drawn again at each.
async function probesAfterChanges(browser, url) {
  const w = await Window.open(browser, url, { scale: 1, out });
  for (const scale of [1.75, 1.25, 2]) {
    await changeScreen(w, { deviceScaleFactor: scale });
    w.scale = scale;
    await initialProbes(w);
    await canvasesShowUnresampled(w, `moved to ratio ${scale}`);
  }
  // Browser zoom 150 % in a window of 1920 x 1080: the zoomed page fits and keeps its size.
  await changeScreen(w, { width: 1280, height: 720, deviceScaleFactor: 1.5 });
  w.scale = 1.5;
  const fitted = await w.page.evaluate(() => document.getElementById("client").getBoundingClientRect().width);
  check(fitted === CLIENT[0], `zoomed to 150 % where it fits, the page keeps its size (${fitted})`);
  await initialProbes(w, { whole: false });
  check(w.errors.length === 0, `no console error after the changes (${w.errors.join("; ")})`);
  await w.page.close();
}

// A browser window at a screen's own ratio, which Chromium draws as a real screen: where it
// only emulates one, it draws a zoomed page at the page's own pixels and scales the result.
// Firefox takes the ratio as its screen's, WebKitGTK as its GDK_SCALE.
async function onScreen(ratio, run) {
  const browser = await launch({ screenRatio: ratio });
  try {
    await run(browser);
  } finally {
    await browser.close();
  }
}

// Zoom 200 % in a window of 1280 x 800, from a page loaded unzoomed: the page shrinks exactly to
// the window's width, and draws at the ratio it then shows at, 2 x 640 / 1219.
function shrunkToFit(url) {
  return onScreen(2, async (browser) => {
    const w = await Window.open(browser, url, { scale: 2, out });
    await w.page.emulate({ width: 640, height: 400, deviceScaleFactor: 0 });
    await settle(w.page);
    await idle(w.page);
    const box = await w.page.evaluate(() => document.getElementById("client").getBoundingClientRect().toJSON());
    check(Math.abs(box.right - 640) < 0.5 && box.bottom <= 400,
          `zoomed to 200 % where it does not fit, the page shrinks to fit (${box.right} x ${box.bottom})`);
    w.scale = (2 * 640) / CLIENT[0];
    await initialProbes(w, { whole: false });
    await canvasesShowUnresampled(w, "shrunk to fit at 200 %");
    check(w.errors.length === 0, `no console error shrunk to fit (${w.errors.join("; ")})`);
  });
}

// Turning while the ratio changes: each change costs its redraw, of the chart's thousand calls
// and the browser's work at the new ratio, as a new temperature costs its Clear; the frames
// go on, and after the changes keep the timer's pace with no burst to catch up.
async function ratioChangesWhileTurning(browser, url) {
  const w = await Window.open(browser, url, { scale: 1, out });
  await countCalls(w.page);
  await w.page.evaluate(() => {
    window.redraws = [];
    const take = CaldovanPage.takeRatio;
    const wait = CaldovanPage.waitForEvent;
    let start = -1;
    CaldovanPage.takeRatio = function (...args) {
      start = performance.now();
      return take.apply(this, args);
    };
    CaldovanPage.waitForEvent = function () {
      if (start >= 0) window.redraws.push(performance.now() - start);
      start = -1;
      return wait.call(this);
    };
  });
  await w.click(GO);
  await sleep(300);
  const rate = async (ratios) => {
    const before = await waits(w.page);
    const t0 = Date.now();
    for (const deviceScaleFactor of ratios) {
      await w.page.emulate({ width: CLIENT[0], height: CLIENT[1], deviceScaleFactor });
      await settle(w.page);
      await sleep(250);
    }
    return (((await waits(w.page)) - before) * 1000) / (Date.now() - t0);
  };
  // Not back to 1: emulating that ratio again tells the page's media queries nothing.
  const changing = await rate([1.5, 2, 1.25, 1.75]);
  const after = await rate([1.75, 1.75, 1.75, 1.75]);
  const redraws = await w.page.evaluate(() => window.redraws);
  console.log(`figure: ${changing.toFixed(1)} frames a second through four ratio changes, ` +
              `each drawn again in ${redraws.map((t) => t.toFixed(1)).join(", ")} ms`);
  check(redraws.length === 4 && changing > 50 && after > 90 && after < 110,
        `turning through four ratio changes, then about 100 frames a second (${after.toFixed(1)})`);
  await w.click(STOP);
  await idle(w.page);
  await canvasesShowUnresampled(w, "after the changes while turning");
  await w.page.close();
}

// The SHA-256 of every canvas's pixels, in the page.
function canvasDigests(page) {
  return page.evaluate(async () => {
    const digests = [];
    for (const c of document.querySelectorAll("#client canvas")) {
      const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", data));
      digests.push(`${c.width}x${c.height}:${[...hash].map((b) => b.toString(16).padStart(2, "0")).join("")}`);
    }
    return digests;
  });
}

// Presses a control by its caption, as a click would, hidden ones too (the step buttons).
function press(page, caption) {
  return page.evaluate((text) => {
    const button = [...document.querySelectorAll("#client button")].find((b) => b.textContent === text);
    if (!button) throw new Error(`no button ${text}`);
    button.click();
  }, caption);
}

// Frames of every kind the canvases see: forward and backward, the other drive, a Clear and a
// new hot-wall temperature, each of which clears the chart and runs a frame of its own.
const frames = (n, step = "Step>") => Array(n).fill(step);
const SESSION = [...frames(6), ...frames(3, "<Step"), "Lineare", ...frames(4), "Rotativo",
                 ...frames(2), "Clear", ...frames(3), "150°", ...frames(3), "2 litri", ...frames(2)];

async function openedAt(browser, url, scale) {
  const w = new Window(await browser.newPage({ width: CLIENT[0], height: CLIENT[1], deviceScaleFactor: scale }),
                       scale, out);
  return Window.load(w, url);
}

// Runs the session and one frame more on a page of its own, one page at a time: a second tab
// would hide the first, whose timer then waits. Returns the canvases' digests at load and after
// each step; `moveTo` moves the page to another ratio before the last frame, and adds the
// digests drawn again there.
async function session(browser, url, scale, { moveTo = 0 } = {}) {
  const w = await openedAt(browser, url, scale);
  const digests = [await canvasDigests(w.page)];
  const step = async (caption) => {
    await press(w.page, caption);
    await idle(w.page);
    digests.push(await canvasDigests(w.page));
  };
  for (const caption of SESSION) await step(caption);
  if (moveTo) {
    await changeScreen(w, { deviceScaleFactor: moveTo });
    digests.push(await canvasDigests(w.page));
  }
  await step("Step>");
  check(w.errors.length === 0, `no console error in the session (${w.errors.join("; ")})`);
  await w.page.close();
  return digests;
}

const sameDigests = (a, b) => JSON.stringify(a) === JSON.stringify(b);
// The canvases whose digests differ, by index.
const differingCanvases = (a, b) => a.map((_, i) => i).filter((i) => a[i] !== b[i]).join(", ") || "none";

// At load and after each frame, the canvases hold the same pixels as those of a page that draws
// every call plainly.
async function sameAsPlainDrawing(browser, url, scale) {
  const shown = await session(browser, url, scale);
  const plain = await session(browser, `${url}?plain`, scale);
  const differing = shown.map((_, i) => i).filter((i) => !sameDigests(shown[i], plain[i]));
  check(differing.length === 0, `at ratio ${scale}, at load and after each of ${shown.length - 1} ` +
        `frames the canvases equal the plain drawing (differing at ${differing.join(", ") || "none"})`);
}

// The pictures of a session drawn again after a move to another screen equal those of the same
// session drawn there from the start: the trace since the last Clear, the schematic, the gauge,
// the engine's state for the next frame. The page moved draws through the difference layer, the
// one drawn there plainly.
async function redrawnAsIfDrawnThere(browser, url) {
  const there = await session(browser, `${url}?plain`, 1.5);
  const moved = await session(browser, url, 1, { moveTo: 1.5 });
  const end = SESSION.length;
  check(sameDigests(moved[end + 1], there[end]),
        "moved from ratio 1 to 1.5, the canvases show what the same session drawn at 1.5 shows " +
        `(differing: ${differingCanvases(moved[end + 1], there[end])})`);
  check(sameDigests(moved[end + 2], there[end + 1]),
        "and the next frame goes on from the same state " +
        `(differing: ${differingCanvases(moved[end + 2], there[end + 1])})`);
}

// A phone or a tablet: the whole window shows at load, nothing reaches past the screen, and a
// tap on Go turns the engine.
function onTouchScreen(url, width, height, ratio) {
  return onScreen(ratio, (browser) => onTouchScreenOf(browser, url, width, height, ratio));
}
async function onTouchScreenOf(browser, url, asked, height, deviceScaleFactor) {
  const page = await browser.newPage({ width: asked, height, deviceScaleFactor: 0, mobile: true });
  const { width } = page.viewport;
  if (width !== asked) skipping(`${asked} x ${height}`, `the narrowest window is ${width} px wide: ${width} x ${height} instead`);
  const what = `${width} x ${height} at ${deviceScaleFactor} with touch`;
  const w = new Window(page, deviceScaleFactor, out);
  await Window.load(w, url);
  const layout = await page.evaluate(() => {
    const root = document.documentElement;
    const outside = [...document.querySelectorAll("#client, #client button, #client canvas")]
      .filter((el) => {
        const r = el.getBoundingClientRect();
        return r.width && (r.left < -0.5 || r.top < -0.5 || r.right > root.clientWidth + 0.5 ||
                           r.bottom > root.clientHeight + 0.5);
      }).map((el) => el.textContent || el.tagName);
    const box = document.getElementById("client").getBoundingClientRect();
    return { outside, top: box.top, right: box.right, bottom: box.bottom, vw: root.clientWidth,
             vh: root.clientHeight, scrollWidth: root.scrollWidth, scale: visualViewport.scale };
  });
  check(layout.outside.length === 0 && layout.scrollWidth <= layout.vw && layout.scale === 1,
        `${what}: everything within the screen, unzoomed (${JSON.stringify(layout)})`);
  check(Math.abs(layout.right - layout.vw) < 0.5 || Math.abs(layout.bottom - layout.vh) < 0.5,
        `${what}: the page fills the screen's width or height`);
  await canvasesShowUnresampled(w, what);
  // The first picture at the scale that fits the page into the screen, from its top left corner.
  w.scale = deviceScaleFactor * Math.min(1, layout.vw / CLIENT[0], layout.vh / CLIENT[1]);
  // Below the line that says to turn the phone, where there is one.
  w.origin = [0, Math.round(layout.top * deviceScaleFactor)];
  await initialProbes(w, { whole: false });
  const go = await page.evaluate(() => {
    const r = [...document.querySelectorAll("#client button")].find((b) => b.textContent === "Go")
      .getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  const frm = async () => (await shownCanvases(page))[0].png;
  const still = await frm();
  await page.tap(go.x, go.y);
  await sleep(300);
  const a = await frm();
  await sleep(300);
  const b = await frm();
  check(a !== still && a !== b, `${what}: a tap on Go turns the engine`);
  check(w.errors.length === 0, `${what}: no console error (${w.errors.join("; ")})`);
  await page.close();
}

// Where the page's Go button says it is, and what a click there hits.
const goButton = (page) => page.evaluate(() => {
  const go = [...document.querySelectorAll("#client button")].find((b) => b.textContent === "Go");
  const r = go.getBoundingClientRect();
  const [x, y] = [r.left + r.width / 2, r.top + r.height / 2];
  return { x, y, hit: document.elementFromPoint(x, y) === go };
});
const turning = (page) => page.evaluate(() => document.querySelector('[aria-label="Chiudi"]').hidden);

// A window smaller than the page, at a ratio: the page shrinks to fit it and draws its first
// picture at the scale it shows at, each canvas unresampled; a click where the page says Go is
// turns the engine.
async function fitsWindow(browser, url, width, height, ratio) {
  const what = `in a window of ${width} x ${height} at ratio ${ratio}`;
  const page = await browser.newPage({ width, height, deviceScaleFactor: ratio });
  const w = new Window(page, ratio, out);
  await Window.load(w, url);
  const fit = Math.min(width / CLIENT[0], height / CLIENT[1]);
  const box = await page.evaluate(() => document.getElementById("client").getBoundingClientRect().toJSON());
  check(box.left === 0 && box.top === 0 && Math.abs(box.width - CLIENT[0] * fit) < 0.5 &&
        Math.abs(box.height - CLIENT[1] * fit) < 0.5,
        `${what}: the page shrinks to ${fit.toFixed(3)} (${box.width} x ${box.height})`);
  w.scale = ratio * fit;
  // Below half a device pixel a pixel, the cursor dots are too small for the probes.
  if (w.scale >= 0.5) await initialProbes(w, { whole: false });
  await canvasesShowUnresampled(w, what);
  const go = await goButton(page);
  check(go.hit, `${what}: Go is where the page says (${go.x}, ${go.y})`);
  await page.click(go.x, go.y);
  await sleep(300);
  check(await turning(page), `${what}: a click there turns the engine`);
  check(w.errors.length === 0, `${what}: no console error (${w.errors.join("; ")})`);
  await page.close();
}

// A phone held upright shows the window too small to read, and held sideways at more than twice
// that: a line above the window says to turn it, and goes once it is turned. A window that is
// merely small says nothing.
async function turnHint(browser, url) {
  const page = await browser.newPage({ width: 390, height: 844, deviceScaleFactor: 1 });
  const width = await page.evaluate(() => innerWidth);
  if (width !== 390) {
    skipping("a phone held upright", `the narrowest window is ${width} pixels wide`);
    await page.close();
    return;
  }
  await page.goto(url);
  await activated(page);
  const hint = () => page.evaluate(() => {
    const line = document.getElementById("turn-hint");
    const client = document.getElementById("client").getBoundingClientRect();
    const r = line.getBoundingClientRect();
    return { shown: !line.hidden && r.height > 0, text: line.textContent, bottom: r.bottom,
             top: client.top, width: client.width };
  });
  const upright = await hint();
  check(upright.shown && upright.bottom <= upright.top + 0.5 && Math.abs(upright.width - 390) < 0.5,
        `390 x 844: "${upright.text}" above the window, which fills the width (${JSON.stringify(upright)})`);
  await page.emulate({ width: 844, height: 390, deviceScaleFactor: 1 });
  await sleep(300);
  const sideways = await hint();
  check(!sideways.shown && sideways.top === 0, `844 x 390: no line, the window at the top (${JSON.stringify(sideways)})`);
  await page.emulate({ width: 447, height: 600, deviceScaleFactor: 1 });
  await sleep(300);
  check(!(await hint()).shown, "447 x 600, where turning would not double the scale: no line");
  await page.close();
}

const server = await serve(site);
const browser = await launch();
const shown = RATIOS.filter(showsRatio);
if (shown.length < RATIOS.length) skipping(`ratios ${RATIOS.filter((r) => !showsRatio(r))}`, lacks.fractionalRatio);
await runChecks({ browser, server, out }, async () => {
  for (const scale of shown) await part(() => probesAt(browser, server.url, scale));
  if (lacks.changeRatio) {
    skipping("a loaded page moved to other ratios and zoomed, turning or not", lacks.changeRatio);
  } else {
    await part(() => probesAfterChanges(browser, server.url));
    await part(() => ratioChangesWhileTurning(browser, server.url));
    await part(() => redrawnAsIfDrawnThere(browser, server.url));
  }
  await part(() => shrunkToFit(server.url));
  if (lacks.touch) skipping("touch: the taps below are a mouse's", lacks.touch);
  for (const [width, height, ratio] of [[800, 600, 2], [844, 390, 3], [390, 844, 3]]) {
    await part(() => onTouchScreen(server.url, width, height, ratio));
  }
  for (const scale of shown) await part(() => sameAsPlainDrawing(browser, server.url, scale));
  for (const [width, height] of [[800, 600], [447, 600]]) {
    for (const ratio of [1, 2].filter(showsRatio)) {
      await part(() => fitsWindow(browser, server.url, width, height, ratio));
    }
  }
  await part(() => turnHint(browser, server.url));
});
