// The page as one file: copied alone into an empty folder and opened from file://, it shows the
// first picture with the pictures made for the screen's ratio, turns and stops, and asks for
// nothing but itself and its data: and blob: URLs; served over http it starts too.
//
//   node single_file_test.mjs <caldovan-engine.html> <folder for screenshots>
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { pathToFileURL } from "node:url";
import { launch, skipUnlessBrowser } from "./browsers.mjs";
import {
  Window, activated, check, initialProbes, runChecks, serve, stops, turnsAfterGo,
} from "./page_fixture.mjs";

const [file, out] = process.argv.slice(2);
if (!file || !out) throw new Error("usage: node single_file_test.mjs <page.html> <out>");
skipUnlessBrowser();

const folder = mkdtempSync(join(tmpdir(), "caldovan-one-file-"));
const copy = join(folder, basename(file));
copyFileSync(file, copy);
const url = pathToFileURL(copy).href;

// Each picture's state and which of the inline files it shows.
const pictures = (page) => page.evaluate(() => [...document.images].map((i) => ({
  loaded: i.complete && i.naturalWidth > 0,
  name: Object.keys(CaldovanInline.files).find((n) => CaldovanFiles.url(n) === i.currentSrc) ?? i.currentSrc,
})));

const browser = await launch();
const server = await serve(folder);
const cleanup = () => rmSync(folder, { recursive: true, force: true });
await runChecks({ browser, server, out, cleanup }, async () => {
  // Opened before it loads, so that every request is seen.
  const page = await browser.newPage();
  await page.recordRequests();
  const w = new Window(page, 1, out);
  await Window.load(w, url);
  await initialProbes(w);
  const foreign = (await page.requested()).filter((u) => u !== url && !/^(data|blob):/.test(u));
  check(foreign.length === 0, `the file loads nothing beside it (${foreign.join(", ")})`);
  check((await page.evaluate(() => document.querySelector("textarea").value)).includes("\n"),
        "the report is inline");
  check((await pictures(page)).every((p) => p.loaded && !p.name.includes("@2x")), "its pictures show");
  await turnsAfterGo(w);
  await stops(w, "Stop halts the engine");
  check(w.errors.length === 0, `no console error from file:// (${w.errors.join("; ")})`);
  await page.close();

  const sharp = await Window.open(browser, url, { scale: 2, out });
  const shown = await pictures(sharp.page);
  check(shown.length > 0 && shown.every((p) => p.loaded && p.name.endsWith("@2x.png")),
        `at scale 2 it shows the pictures made for it (${shown.map((p) => p.name)})`);
  await sharp.page.close();

  const served = await browser.newPage();
  await served.goto(`${server.url}${basename(file)}`);
  await activated(served);
  check(served.errors.length === 0, `served, it starts too (${served.errors.join("; ")})`);
});
