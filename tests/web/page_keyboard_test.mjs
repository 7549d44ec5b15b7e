// The page by keyboard and as assistive tools read it, against the window's own layout table
// (printed by the native focus_table): Tab in reading order with one stop per group of options,
// the arrow keys choosing an option as a click does, the tool tips, and the live regions of the
// labels that change. With --axe, axe-core's audit instead, at load and while the engine turns.
//
//   node page_keyboard_test.mjs <site folder> <focus_table program> [--axe] <folder for screenshots>
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { SKIP, findAxeCore, launch, skipUnlessBrowser } from "./browsers.mjs";
import { CLIENT, TITLE, activated, serve, sleep } from "./page_fixture.mjs";

const [site, focusTable, ...rest] = process.argv.slice(2);
if (!site || !focusTable) throw new Error("usage: node page_keyboard_test.mjs <site> <focus_table> [--axe] <out>");
const audit = rest.includes("--axe");
skipUnlessBrowser();
const axePath = audit ? findAxeCore() : null;
if (audit && !axePath) {
  console.log("skipped: axe-core not found (set CALDOVAN_AXE_CORE to its axe.min.js, or " +
              "`cmake --build build --target axe-core`, which installs it from npm)");
  process.exit(SKIP);
}

const layout = JSON.parse(execFileSync(focusTable).toString());
const controls = layout.controls;
const rowOf = (name, index = -1) => controls.findIndex((c) => c.name === name && c.index === index);
const label = (row) => (controls[row].index >= 0 ? `${controls[row].name}(${controls[row].index})` : controls[row].name);

// Goes on after a failure: one run tells every fault it finds.
let failures = 0;
function check(condition, what) {
  if (!condition) failures += 1;
  console.log(condition ? "ok:" : "FAILED:", what);
  return condition;
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const server = await serve(site);
const browser = await launch();

// A fresh page after its activation, with the announcements of the activation out.
async function open() {
  const page = await browser.newPage({ width: CLIENT[0], height: CLIENT[1], focused: true });
  await page.goto(server.url);
  await activated(page);
  // The activation's last steps choose the default options.
  await page.waitFor(() => document.querySelectorAll('[aria-checked="true"]').length === 2);
  await sleep(2 * layout.announceInterval);
  return page;
}

const focused = (page) => page.evaluate(() => Number(document.activeElement?.dataset.row ?? -1));
const focus = (page, row) => page.evaluate((r) => document.querySelector(`[data-row="${r}"]`).focus(), row);
const checkedRows = (page) => page.evaluate(() =>
  [...document.querySelectorAll('[role="radio"][aria-checked="true"]')].map((e) => Number(e.dataset.row)).sort((a, b) => a - b));
// What the canvases show, to compare two pages or two moments.
const pictures = (page) => page.evaluate(() => [...document.querySelectorAll("#client canvas")].map((c) => c.toDataURL()));

// The stops Tab visits: the shown controls that take the focus, in the table's focus order,
// each group of options once, at its chosen option or, with none chosen, at its first.
function expectedStops(checked) {
  const stops = [];
  const groups = new Set();
  for (const row of layout.focus) {
    const c = controls[row];
    if (!c.shown) continue;
    if (!c.option) {
      stops.push(row);
      continue;
    }
    if (groups.has(c.container)) continue;
    groups.add(c.container);
    stops.push(checked.find((r) => controls[r].container === c.container) ?? row);
  }
  return stops;
}

async function tabOrder(page) {
  const checked = await checkedRows(page);
  check(same(checked.map(label).sort(), ["OpT(1)", "OpV(0)"]), `at load "100°" and "1 litro" are chosen (${checked.map(label)})`);
  const stops = expectedStops(checked);
  const forward = [];
  for (let i = 0; i < stops.length; i++) {
    await page.press("Tab");
    forward.push(await focused(page));
  }
  check(same(forward, stops), `Tab visits ${stops.map(label).join(", ")} (got ${forward.map(label).join(", ")})`);
  const backward = [];
  for (let i = 1; i < stops.length; i++) {
    await page.press("Tab", { shift: true });
    backward.push(await focused(page));
  }
  check(same(backward, stops.slice(0, -1).reverse()), "Shift+Tab goes back the same way");
}

// An arrow key chooses the option beside the focused one and runs its handler, just as a click
// on it does: the same frames, the same pictures.
async function arrows(page) {
  const chosen = (row, where = page) => where.waitFor(
    (r) => document.querySelector(`[data-row="${r}"]`).getAttribute("aria-checked") === "true",
    { args: [row], timeout: 5000 }).then(() => true, () => false);
  const before = await pictures(page);
  await focus(page, rowOf("OpT", 1));
  await page.press("ArrowRight");
  const to150 = rowOf("OpT", 2);
  check(await chosen(to150) && (await focused(page)) === to150, 'ArrowRight from "100°" chooses and focuses "150°"');
  await sleep(300);
  const byKey = await pictures(page);
  check(!same(byKey, before), "the chart is drawn anew for 150°");
  const other = await open();
  await other.clickOn(`[data-row="${to150}"]`);
  await chosen(to150, other);
  await sleep(300);
  check(same(await pictures(other), byKey), 'the pictures are those of a click on "150°"');
  await other.close();
  const stopsAt = await page.evaluate((r) => [...document.querySelector(`[data-row="${r}"]`).parentElement.children]
    .filter((e) => e.getAttribute("role") === "radio").map((e) => [Number(e.dataset.row), e.tabIndex]), to150);
  check(stopsAt.every(([r, t]) => t === (r === to150 ? 0 : -1)), "the chosen option is the group's one Tab stop");

  // Each direction, and the ends of a group, where nothing runs.
  const cases = [
    { key: "ArrowLeft", from: ["OpT", 2], to: ["OpT", 1] },
    { key: "ArrowUp", from: ["OpT", 1], to: ["OpT", 0] },
    { key: "ArrowLeft", from: ["OpT", 0], to: null },
    { key: "ArrowDown", from: ["OpV", 0], to: ["OpV", 1] },
    { key: "ArrowRight", from: ["OpV", 3], to: null },
    { key: "ArrowRight", from: ["OptR", -1], to: ["OptL", -1] },
  ];
  for (const { key, from, to } of cases) {
    const start = rowOf(...from);
    if (!to) {
      await page.evaluate((r) => document.querySelector(`[data-row="${r}"]`).click(), start);
      await chosen(start);
      await sleep(200);
    }
    await focus(page, start);
    const was = await pictures(page);
    await page.press(key);
    if (to) {
      const end = rowOf(...to);
      check(await chosen(end) && (await focused(page)) === end, `${key} from ${label(start)} chooses ${label(end)}`);
    } else {
      await sleep(300);
      check((await focused(page)) === start && same(await pictures(page), was),
            `${key} at the end of the group at ${label(start)} changes nothing`);
    }
  }
}

function tips() {
  return Object.fromEntries(controls.map((c, row) => [row, c.toolTip]).filter(([, t]) => t));
}

async function toolTips(page) {
  const found = await page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll("#client [title]")].map((e) => [e.dataset.row, e.title])));
  const expected = tips();
  check(same(found, expected), `the window's tool tips, and no others: ${Object.values(expected).join(", ")}`);
}

// The live regions, and every change of them, with the time and whether it was spoken.
async function watchRegions(page) {
  await page.evaluate(() => {
    window.heard = [];
    const observer = new MutationObserver((records) => {
      for (const r of records) {
        const region = (r.target.nodeType === 1 ? r.target : r.target.parentElement).closest("[aria-live]");
        if (!region || r.type === "attributes") continue;
        window.heard.push({ at: performance.now(), row: Number(region.dataset.live),
                            polite: region.getAttribute("aria-live") === "polite", text: region.textContent });
      }
    });
    observer.observe(document.getElementById("client"), { childList: true, characterData: true, subtree: true });
  });
}
const heard = (page) => page.evaluate(() => window.heard);
const now = (page) => page.evaluate(() => performance.now());
const press = async (page, row, key) => {
  await focus(page, row);
  await page.press(key);
};

async function liveRegions(page) {
  const regions = await page.evaluate(() => [...document.querySelectorAll("[aria-live]")].map((e) => ({
    row: Number(e.dataset.live), role: e.getAttribute("role"), atomic: e.getAttribute("aria-atomic"),
    name: e.getAttribute("aria-label"), text: e.textContent, hidden: e.hidden,
    shows: document.querySelector(`[data-row="${e.dataset.live}"]`).textContent,
    labelHidden: document.querySelector(`[data-row="${e.dataset.live}"]`).getAttribute("aria-hidden") })));
  const shown = regions.filter((r) => !r.hidden);
  check(same(shown.map((r) => r.name).sort(), ["Fase del ciclo", "Volume della camera membrana"]),
        `the phase and the chamber volume are live regions (${shown.map((r) => r.name)})`);
  check(regions.every((r) => r.role === "status" && r.atomic === "true" && r.name === controls[r.row].accessibleName &&
                      r.labelHidden === "true"),
        "each is a status named as its label, which it stands for");
  const volume = shown.find((r) => r.row === rowOf("Lb1"));
  check(volume && /^\d+$/.test(volume.text) && volume.text === volume.shows, `the region says the volume shown (${volume?.text})`);

  const interval = layout.announceInterval;
  const go = rowOf("BtGo");
  const stop = rowOf("BtStop");
  await watchRegions(page);
  await press(page, go, " ");
  await sleep(2200);
  await press(page, stop, "Enter");
  const stoppedAt = await now(page);
  await sleep(interval + 300);
  // Stopped, an option still runs a frame that changes the volume.
  await page.clickOn(`[data-row="${rowOf("OpV", 1)}"]`);
  await sleep(interval + 300);
  let log = await heard(page);
  const spoken = (row, from = 0, to = Infinity) => log.filter((h) => h.row === row && h.polite && h.at > from && h.at <= to);
  const volumeRow = rowOf("Lb1");
  const phaseRow = rowOf("LabM", 0);
  check(spoken(volumeRow).length >= 3 && spoken(phaseRow).length >= 1,
        `turning, the volume and the phase are spoken (${spoken(volumeRow).length} and ${spoken(phaseRow).length} times)`);
  for (const row of [volumeRow, phaseRow]) {
    const times = log.filter((h) => h.row === row).map((h) => h.at);
    const gaps = times.slice(1).map((t, i) => t - times[i]);
    check(gaps.every((g) => g >= interval - 1), `${label(row)} changes at most once in ${interval} ms (shortest ${Math.min(...gaps).toFixed(0)} ms)`);
  }
  // The frame under way when Stop is handled may still change it, silently.
  const late = [...spoken(volumeRow, stoppedAt + 20), ...spoken(phaseRow, stoppedAt + 20)];
  check(late.length === 0, `nothing is spoken after Stop, an option's frame included${
        late.length ? ` (${late.map((h) => `"${h.text}" ${(h.at - stoppedAt).toFixed(0)} ms after`)})` : ""}`);
  const settled = await page.evaluate((r) => [document.querySelector(`[data-live="${r}"]`).textContent,
                                              document.querySelector(`[data-row="${r}"]`).textContent], volumeRow);
  check(settled[0] === settled[1], `standing still the region holds the volume shown (${settled})`);

  // A hidden page is silent; shown again, it speaks again. Headless Chromium keeps its tabs
  // visible, so the page is told it is hidden as a browser tells it.
  await press(page, go, " ");
  await sleep(700);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
    return performance.now();
  }, hidden);
  const hiddenAt = await setHidden(true);
  await sleep(interval + 500);
  const shownAt = await setHidden(false);
  await sleep(2 * interval + 200);
  await press(page, stop, "Enter");
  log = await heard(page);
  check(spoken(volumeRow, hiddenAt + 20, shownAt).length === 0, "nothing is spoken while the page is hidden");
  check(spoken(volumeRow, shownAt).length >= 1, "shown again, the volume is spoken again");
}

async function axe(page, when) {
  const { violations } = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] })
    .then((r) => ({ violations: r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`) })));
  check(violations.length === 0, `axe-core finds no violation ${when}${violations.length ? ` (${violations.join("; ")})` : ""}`);
}

let status = 0;
try {
  const page = await open();
  if (audit) {
    await page.evaluate(`${readFileSync(axePath, "utf8")}; true`);
    await axe(page, "at load");
    const { lang, heading } = await page.evaluate(() => ({
      lang: document.documentElement.lang, heading: document.querySelector("main h1")?.textContent }));
    check(lang === "it" && heading === TITLE, `an Italian page whose heading is the window's title (${lang}, "${heading}")`);
    await press(page, rowOf("BtGo"), " ");
    await sleep(600);
    await axe(page, "while the engine turns");
    await press(page, rowOf("BtStop"), " ");
  } else {
    await tabOrder(page);
    await toolTips(page);
    await arrows(page);
    await liveRegions(page);
  }
  check(page.errors.length === 0, `no console error (${page.errors.join("; ")})`);
} catch (e) {
  console.log("FAILED:", e.stack || e);
  failures += 1;
} finally {
  await browser.close();
  server.close();
}
status = failures ? 1 : 0;
console.log(status ? `${failures} checks failed` : "all checks passed");
process.exit(status);
