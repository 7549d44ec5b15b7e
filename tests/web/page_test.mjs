// Serves the built page from 127.0.0.1, opens it in the browser that CALDOVAN_BROWSER names
// (see browsers.mjs) and uses it as a person would: probes the first picture at the positions the
// desktop's end-to-end test probes, turns the engine, stops it, picks an option, clears the chart,
// times a revolution and closes it with X; and starts it in a browser whose language is "C".
// Positions come from the layout in twips.
//
//   node page_test.mjs <site folder> <folder for screenshots>
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { lacks, launch, skipUnlessBrowser, skipping } from "./browsers.mjs";
import {
  CAL_GREY, CLEAR, EXIT, GO, OPT_150, START, TC_150, TITLE, Window, activated, calibration, check,
  initialProbes, part, runChecks, schematicBox, serve, sleep, stops, turnsAfterGo,
} from "./page_fixture.mjs";

const [site, out] = process.argv.slice(2);
if (!site || !out) throw new Error("usage: node page_test.mjs <site> <out>");
skipUnlessBrowser();

function greyColumn(img, w, x, top, bottom) {
  const [px] = w.chartPoint(x, 0);
  const [, y0] = w.chartPoint(0, top);
  const [, y1] = w.chartPoint(0, bottom);
  let hits = 0;
  for (let y = y0; y < y1; y++) hits += img.near(CAL_GREY, px, y, 1);
  return hits > (y1 - y0) / 2;
}

async function scenario(w) {
  // The tab shows what the browser's target list says; no-break spaces show as spaces.
  const shown = (await w.page.title())?.replace(/\u00a0/g, " ");
  check(shown === TITLE, `the tab's title is the window's (${JSON.stringify(shown)})`);
  await initialProbes(w);

  let before = await w.counts();
  await sleep(1000);
  let after = await w.counts();
  check(after.calls === before.calls, `standing still the page draws nothing (${after.calls - before.calls} calls)`);
  check(after.waits === before.waits, `standing still nothing wakes the module (${after.waits - before.waits} times)`);

  const { rate, perFrame } = await turnsAfterGo(w);
  check(rate > 90 && rate < 110, `about 100 frames a second (${rate.toFixed(1)})`);
  // A figure, not a check: timings belong to benchmarks.
  console.log(`figure: one frame of the core with its canvas work takes ${perFrame.toFixed(0)} µs`);
  check(await w.page.evaluate(() => document.querySelector('[aria-label="Chiudi"]').hidden),
        "X is hidden while the engine turns");

  // Turning, the controls of the layout change only where a frame changes them: a caption's new
  // text goes into its text node, and nothing is written again with the value it has.
  const changes = await w.page.evaluate(() => new Promise((resolve) => {
    const seen = { rewritten: [], replaced: [] };
    const observer = new MutationObserver((records) => {
      for (const r of records) {
        const row = r.target.dataset?.row;
        if (row === undefined) continue;
        if (r.type === "attributes" && r.target.getAttribute(r.attributeName) === r.oldValue) {
          seen.rewritten.push(`${row} ${r.attributeName}`);
        }
        if (r.type === "childList") seen.replaced.push(row);
      }
    });
    observer.observe(document.getElementById("client"),
                     { subtree: true, childList: true, attributes: true, attributeOldValue: true });
    setTimeout(() => {
      observer.disconnect();
      resolve(seen);
    }, 500);
  }));
  check(changes.rewritten.length === 0,
        `turning, no setting is written again unchanged (${[...new Set(changes.rewritten)]})`);
  check(changes.replaced.length === 0,
        `turning, captions keep their text nodes (rows ${[...new Set(changes.replaced)]})`);
  // The engine keeps computing the hidden indicators and the hidden gauge's marker; the page
  // writes nothing that does not show.
  const unseen = await w.page.evaluate(() => new Promise((resolve) => {
    const rows = new Set();
    const observer = new MutationObserver((records) => {
      for (const r of records) {
        const el = r.target.nodeType === Node.ELEMENT_NODE ? r.target : r.target.parentElement;
        if (el.closest("[hidden]") && el.closest("[data-row]")) rows.add(el.closest("[data-row]").dataset.row);
      }
    });
    observer.observe(document.getElementById("client"),
                     { subtree: true, childList: true, attributes: true, characterData: true });
    setTimeout(() => {
      observer.disconnect();
      resolve([...rows]);
    }, 500);
  }));
  check(unseen.length === 0, `turning, nothing hidden is written (rows ${unseen})`);

  // A revolution: the energy label is written once per turn of the crank.
  const turns = await w.page.evaluate(() => new Promise((resolve) => {
    // The label's live region bears its name and its row.
    const row = Number(document.querySelector('[aria-label="Energia per giro"]').dataset.live);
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
  if (lacks.beforeUnload) skipping("the browser's own question on leaving", lacks.beforeUnload);
  w.page.acceptDialogs = false;
  const closed = await w.page.close({ runBeforeUnload: true });
  check(w.page.dialogs.includes("beforeunload") && !closed, "leaving the page while the engine turns asks first");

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
  await stops(w, "Go twice, then Stop once halts the engine");
  before = await w.counts();
  await sleep(1000);
  after = await w.counts();
  check(after.waits === before.waits, `stopped, nothing wakes the module (${after.waits - before.waits} times)`);

  // The energy's label is hidden: the page keeps what the engine wrote into it, unshown.
  await w.page.evaluate(() => {
    window.captions = {};
    const setCaption = CaldovanPage.setCaption;
    CaldovanPage.setCaption = function (r, text) {
      window.captions[r] = text;
      return setCaption.call(this, r, text);
    };
  });
  await w.click(OPT_150);
  await sleep(500);
  let img = await w.grab();
  const cal = calibration(TC_150, START[1]);
  check(greyColumn(img, w, cal.c - cal.r, -5800, -200) && greyColumn(img, w, cal.c + cal.r, -5800, -200),
        '"150°" draws the grey volume lines');
  check(img.near(CAL_GREY, ...w.chartPoint(7000, cal.pmin), 1), "grey line at the lowest pressure");
  check(img.near(CAL_GREY, ...w.chartPoint(7000, cal.pmax), 1), "grey line at the highest pressure");
  check(await w.page.evaluate(() => {
    const row = document.querySelector('[aria-label="Energia per giro"]').dataset.live;
    return window.captions[row];
  }) === "calcolo...",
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
  // A reload: what shows until it is under way is the ended page.
  await w.page.clickOn("#restart");
  const again = await w.page.waitFor(() => !document.getElementById("stage")?.hidden &&
                                           /\d/.test(document.querySelector("#client")?.textContent ?? ""),
                                     { timeout: 10000 }).then(() => true, () => false);
  check(again, "the page starts again");
}

// A hidden label that is shown shows the last text the engine gave it while hidden.
async function hiddenLabelCatchesUp(browser, url) {
  const page = await browser.newPage({ width: 1219, height: 532, deviceScaleFactor: 1 });
  await page.goto(url);
  await activated(page);
  const shown = await page.evaluate(() => {
    const row = Number(document.querySelector('[aria-label="Energia per giro"]').dataset.live);
    const label = document.querySelector(`[data-row="${row}"]`);
    CaldovanPage.setCaption(row, "12,5");
    const before = label.textContent;
    CaldovanPage.setVisible(row, true);
    return [before, label.textContent];
  });
  check(shown[0] !== "12,5" && shown[1] === "12,5",
        `a hidden label, shown, takes its last text (${JSON.stringify(shown)})`);
  await page.close();
}

async function fits(browser, url) {
  const page = await browser.newPage({ width: 800, height: 400, deviceScaleFactor: 1 });
  await page.goto(url);
  await activated(page);
  const box = await page.evaluate(() => {
    const r = document.getElementById("client").getBoundingClientRect();
    return { right: r.right, bottom: r.bottom, width: r.width };
  });
  check(box.right <= 800 && box.bottom <= 400 && box.width > 700, `a smaller window shows the whole page, scaled (${JSON.stringify(box)})`);
  await page.close();
}

// Under a POSIX locale the browser's language is "C", a tag that no number format takes: the
// page starts all the same, its controls built and its first frame shown.
async function startsInLanguageC(url) {
  const other = await launch({ language: "C" });
  try {
    const page = await other.newPage();
    await page.goto(url);
    const language = await page.evaluate(() => navigator.language);
    if (language !== "C") skipping('a language "C"', `the browser says ${language}`);
    const started = await activated(page, { timeout: 10000 }).then(() => true, () => false);
    const buttons = await page.evaluate(() => document.querySelectorAll("#client button").length);
    check(started && buttons > 0 && page.errors.length === 0,
          `with navigator.language "${language}" the page starts (${buttons} buttons; console: ${
           page.errors.join("; ") || "nothing"})`);
  } finally {
    await other.close();
  }
}

// The same in every engine, whatever locale it takes: a copy of the site whose page is told
// "C" for its language before its own script runs.
async function startsWhateverTheLanguage(browser) {
  const copy = mkdtempSync(join(tmpdir(), "caldovan-language-"));
  try {
    cpSync(site, copy, { recursive: true });
    const index = join(copy, "index.html");
    const tag = '<script>Object.defineProperty(Navigator.prototype, "language", ' +
                '{ get: () => "C", configurable: true });</script>';
    writeFileSync(index, readFileSync(index, "utf8").replace("<script", `${tag}\n<script`));
    const copied = await serve(copy);
    try {
      const page = await browser.newPage({ width: 1219, height: 532, deviceScaleFactor: 1 });
      await page.goto(copied.url);
      await activated(page);
      const language = await page.evaluate(() => navigator.language);
      check(language === "C", `the page starts in a browser whose language is "${language}"`);
      await page.close();
    } finally {
      copied.close();
    }
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
}

const server = await serve(site);
const browser = await launch();
await runChecks({ browser, server, out }, async () => {
  await part(async () => {
    const w = await Window.open(browser, server.url, { scale: 1, out });
    await scenario(w);
    check(w.errors.length === 0, `no console error (${w.errors.join("; ")})`);
    await w.page.close();
  });
  await part(async () => {
    const w2 = await Window.open(browser, server.url, { scale: 2, out });
    await initialProbes(w2);
    check(w2.errors.length === 0, `no console error at scale 2 (${w2.errors.join("; ")})`);
    await w2.page.close();
  });
  await part(() => fits(browser, server.url));
  await part(() => hiddenLabelCatchesUp(browser, server.url));
  await part(() => startsInLanguageC(server.url));
  await part(() => startsWhateverTheLanguage(browser));
});
