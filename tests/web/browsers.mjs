// The browser the page tests drive, by $CALDOVAN_BROWSER: chromium (the default, over its
// DevTools pipe), firefox (over WebDriver BiDi) or webkit (WebKitGTK over classic WebDriver),
// each behind the same small API:
//
//   import { launch, skipUnlessBrowser } from "./browsers.mjs";
//   skipUnlessBrowser();                        // exit 77 (CTest skip) without the browser
//   const browser = await launch();             // { screenRatio, language }
//   const page = await browser.newPage({ width: 1219, height: 532, deviceScaleFactor: 2 });
//   await page.goto(url);
//   await page.waitFor(() => document.readyState === "complete");
//   await page.click(100, 20);                  // CSS pixels of the viewport
//   const img = await page.pixels();            // the whole viewport in device pixels, decoded
//   await page.evaluate(readFileSync(findAxeCore(), "utf8"));  // a script file run in the page
//   await browser.close();
//
// Where an engine cannot do what a test does, `lacks` says why, and the test says what it skips.
import { SKIP } from "./driver_common.mjs";

export { SKIP, decodePng, findAxeCore, same } from "./driver_common.mjs";

const DRIVERS = {
  chromium: { name: "Chromium", module: "./devtools.mjs" },
  firefox: { name: "Firefox", module: "./bidi.mjs" },
  webkit: { name: "WebKit", module: "./webdriver.mjs" },
};
export const engine = process.env.CALDOVAN_BROWSER || "chromium";
if (!DRIVERS[engine]) {
  throw new Error(`CALDOVAN_BROWSER=${engine}: not one of ${Object.keys(DRIVERS).join(", ")}`);
}
export const engineName = DRIVERS[engine].name;
const driver = await import(DRIVERS[engine].module);

// Why the engine cannot do a thing the tests do, by the thing's name; absent where it can.
export const lacks = driver.LACKS ?? {};
// Whether pages can be shown at this many device pixels per pixel.
export const showsRatio = (ratio) => Number.isInteger(ratio) || !lacks.fractionalRatio;

// Ends the process as skipped when the browser is not there, saying which package brings it.
export function skipUnlessBrowser() {
  const why = driver.missing();
  if (!why) return;
  console.log(`skipped: ${why}`);
  process.exit(SKIP);
}

// Says what a test leaves out in this engine, and why.
export function skipping(what, why) {
  console.log(`skipped in ${engineName}: ${what}: ${why}`);
}

// Every test checks the console: where the engine cannot show all of it, the first launch says so.
let launched = false;
export function launch(options = {}) {
  if (!launched && lacks.loadErrors) skipping("console errors while a page loads", lacks.loadErrors);
  launched = true;
  return driver.launch(options);
}
