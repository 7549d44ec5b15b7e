// WebKit for the page tests, over classic WebDriver: WebKitGTK's MiniBrowser, started by the
// system's WebKitWebDriver, on a private Xvfb, spoken to over HTTP with node's standard library.
// WebKitWebDriver holds one session, one browser, at a time: each page is a driver, a browser
// and a window of its own, which is also how each page gets its own screen ratio (GDK_SCALE)
// and language (the POSIX locale, which WebKitGTK reports as navigator.language).
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ActionsPage, ended, expression, findProgram, freePort, sleep, spawnGroup } from "./driver_common.mjs";

const findDriver = () => findProgram("CALDOVAN_WEBKIT_DRIVER", ["WebKitWebDriver"]);
const findXvfb = () => findProgram("CALDOVAN_XVFB", ["Xvfb"]);
// MiniBrowser comes with the WebKitGTK library that WebKitWebDriver drives.
function findMiniBrowser() {
  if (process.env.CALDOVAN_MINIBROWSER) return process.env.CALDOVAN_MINIBROWSER;
  for (const lib of ["/usr/lib", ...readdirSync("/usr/lib").map((d) => join("/usr/lib", d))]) {
    const path = join(lib, "webkit2gtk-4.1", "MiniBrowser");
    if (existsSync(path)) return path;
  }
  return null;
}

export function missing() {
  if (!findDriver()) return "no WebKitWebDriver on PATH (install the Debian package webkit2gtk-driver)";
  if (!findMiniBrowser()) return "no WebKitGTK MiniBrowser (install the Debian package webkit2gtk-driver)";
  if (!findXvfb()) return "no Xvfb, which WebKitGTK needs to show its window (install the Debian package xvfb)";
  return null;
}

// What the page tests cannot do in WebKitGTK, each with why.
export const LACKS = {
  fractionalRatio: "WebKitGTK's ratio is GDK_SCALE's, a whole number",
  changeRatio: "WebKitGTK takes its screen ratio from GDK_SCALE when it starts; WebDriver can " +
               "neither move a loaded page to another ratio nor zoom it",
  touch: "WebKitGTK on a desktop has no touch events; its WebDriver delivers a finger as a mouse",
  beforeUnload: "WebKitGTK under WebDriver leaves a page without asking it, and WebDriver closes " +
                "windows without asking: whether the page would ask is read from a beforeunload " +
                "event sent to it",
  loadErrors: "WebDriver reports no console: errors are caught from the first step in a new " +
              "document, which may come after the page's first ones",
};

// WebKitGTK takes C and POSIX for en-US, but C.UTF-8, Debian's locale where none is set up, for
// a language "C".
const LOCALES = { "": "en_US.UTF-8", C: "C.UTF-8" };
const localeOf = (language) => LOCALES[language] ?? `${language.replace("-", "_")}.UTF-8`;

// A private Xvfb on a display it picks itself: { display, child }. Large enough for a window
// of 1219 x 532 at GDK_SCALE 3.
async function startXvfb(folder) {
  const child = spawnGroup(findXvfb(), ["-displayfd", "3", "-screen", "0", "4096x3072x24", "-nolisten", "tcp"],
                           { stdio: ["ignore", "ignore", "pipe", "pipe"] }, [folder]);
  let log = "";
  child.stderr.on("data", (d) => { log += d; });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    child.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`Xvfb did not start (${code}): ${log.slice(-1000)}`)));
  });
  return { display, child };
}

// One WebDriver command: its value, or a rejection with WebDriver's error.
function command(port, method, path, body) {
  // CALDOVAN_WEBDRIVER_LOG=1 traces the commands, to find the one that hangs.
  if (process.env.CALDOVAN_WEBDRIVER_LOG) {
    console.log(new Date().toISOString().slice(11, 23), method, path, JSON.stringify(body)?.slice(0, 120));
  }
  // WebKitWebDriver wants a JSON body with every POST.
  const data = body === undefined ? (method === "POST" ? "{}" : undefined) : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = request({ host: "127.0.0.1", port, method, path,
                          headers: { "Content-Type": "application/json; charset=utf-8",
                                     ...(data ? { "Content-Length": Buffer.byteLength(data) } : {}) } },
                        (res) => {
                          const chunks = [];
                          res.on("data", (c) => chunks.push(c));
                          res.on("end", () => {
                            let answer;
                            try {
                              answer = JSON.parse(Buffer.concat(chunks).toString("utf8"));
                            } catch {
                              reject(new Error(`${method} ${path}: HTTP ${res.statusCode}`));
                              return;
                            }
                            const { value } = answer;
                            if (res.statusCode >= 400 || value?.error) {
                              const e = new Error(`${method} ${path}: ${value?.error}: ${value?.message}`);
                              e.webdriver = value?.error;
                              reject(e);
                            } else {
                              resolve(value);
                            }
                          });
                        });
    req.on("error", reject);
    if (data) req.write(data);
    req.end();
  });
}

// Errors the page reports after the collector is in: WebDriver has none to give.
function collectErrors() {
  if (window.__caldovanErrors) return;
  const errors = (window.__caldovanErrors = []);
  addEventListener("error", (e) => errors.push(e.error ? String(e.error) : e.message));
  addEventListener("unhandledrejection", (e) => errors.push(`unhandled rejection: ${e.reason}`));
  const error = console.error;
  console.error = function (...args) {
    errors.push(args.join(" "));
    return error.apply(this, args);
  };
}

// Runs in the page for evaluate(): the script's value, awaited, with the errors since last time.
// Indirect eval: a script's completion value, in the page's global scope.
const RUNNER = `const [source, collect, done] = arguments;
(0, eval)("(" + collect + ")")();
const drain = () => window.__caldovanErrors.splice(0);
Promise.resolve().then(() => (0, eval)(source)).then(
  (value) => done({ value, errors: drain() }),
  (e) => done({ thrown: String(e && e.stack ? e + " " + e.stack : e), errors: drain() }));`;

export class Page extends ActionsPage {
  constructor(browser, driver, port, session, ratio) {
    super();
    this.browser = browser;
    this.driver = driver;
    this.port = port;
    this.session = session;
    this.ratio = ratio;
  }

  send(method, path, body) {
    return command(this.port, method, `/session/${this.session}${path}`, body);
  }

  // Viewport size in CSS pixels, as near as the window can be; the ratio only as it is (see
  // LACKS.changeRatio). A desktop
  // WebKitGTK has no phone's layout viewport nor touch: `mobile` and `touch` change nothing.
  async emulate({ width = 1219, height = 532, deviceScaleFactor = 0, mobile = false, touch = mobile } = {}) {
    if (deviceScaleFactor && deviceScaleFactor !== this.ratio) {
      throw new Error(`WebKitGTK cannot move a page from ratio ${this.ratio} to ${deviceScaleFactor}`);
    }
    // The window has the browser's toolbar above the page: the page's height is found once set.
    await this.send("POST", "/window/rect", { width, height });
    let inner = await this.evaluate(() => [innerWidth, innerHeight]);
    await this.send("POST", "/window/rect", { width: width + width - inner[0], height: height + height - inner[1] });
    for (let i = 0; i < 100; i++) {
      inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) break;
      await sleep(50);
    }
    // MiniBrowser's toolbar keeps its window from getting narrower than it: the page is then
    // as narrow as it can be, and viewport says how wide.
    if (inner[0] < width || inner[1] !== height) {
      throw new Error(`the window's page is ${inner[0]} x ${inner[1]}, not ${width} x ${height}`);
    }
    this.viewport = { width: inner[0], height, deviceScaleFactor: this.ratio, mobile, touch };
  }

  // Loads `url` and waits for its load event. WebDriver answers at once (the session's page
  // load strategy is "none"): the first step in the new document puts the error collector in
  // while it loads, before the page's module runs.
  async goto(url, { timeout = 30000 } = {}) {
    await this.evaluate(() => { window.__caldovanLeft = true; }).catch(() => {});
    await this.send("POST", "/url", { url });
    const end = Date.now() + timeout;
    for (;;) {
      const loaded = await this.evaluate(() => !window.__caldovanLeft && document.readyState === "complete")
        .catch(() => false);
      if (loaded) return;
      if (Date.now() > end) throw new Error(`${url}: not loaded within ${timeout} ms`);
      await sleep(5);
    }
  }

  async evaluate(f, ...args) {
    const answer = await this.send("POST", "/execute/async",
                                   { script: RUNNER, args: [expression(f, args), String(collectErrors)] });
    this.errors.push(...answer.errors);
    if (answer.thrown !== undefined) throw new Error(`in the page: ${answer.thrown}`);
    return answer.value ?? undefined;
  }

  perform(actions) {
    return this.send("POST", "/actions", { actions });
  }

  // The viewport as PNG bytes, in device pixels. WebKitWebDriver takes it at the page's next
  // presentation, which a page standing still never makes without the DMA-BUF renderer (see
  // Browser.newPage): an empty box, added for two frames where nothing shows it, makes one.
  async screenshot() {
    let taken = null;
    const shot = this.send("GET", "/screenshot").then((data) => (taken = data));
    while (!taken) {
      await Promise.race([shot, sleep(100)]);
      if (taken) break;
      await this.evaluate(() => {
        const box = document.createElement("div");
        box.style.cssText = "position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none";
        document.documentElement.append(box);
        requestAnimationFrame(() => requestAnimationFrame(() => box.remove()));
      });
      await Promise.race([shot, sleep(400)]);
    }
    return Buffer.from(taken, "base64");
  }

  title() {
    return this.send("GET", "/title");
  }

  // WebDriver's page fetches are those of the page's Resource Timing.
  async recordRequests() {}
  async requested() {
    return this.evaluate(() => [location.href, ...performance.getEntriesByType("resource").map((e) => e.name)]);
  }

  // Closes the window and its browser. With `runBeforeUnload` the page is asked first, with
  // an event of its own (see LACKS.beforeUnload): one that keeps it stays unless acceptDialogs.
  // The result says whether the page is gone.
  async close({ runBeforeUnload = false } = {}) {
    if (this.closed) return true;
    if (runBeforeUnload && await this.evaluate(() => !dispatchEvent(new Event("beforeunload", { cancelable: true })))) {
      this.dialogs.push("beforeunload");
      if (!this.acceptDialogs) return false;
    }
    this.closed = true;
    await command(this.port, "DELETE", `/session/${this.session}`).catch(() => {});
    this.driver.kill("SIGTERM");
    await ended(this.driver);
    this.browser.pages.delete(this);
    return true;
  }
}

// A WebKitWebDriver of our own on a free port: one that finds its port taken between the
// choice and its start ends at once, and another port is tried, never another's driver.
async function startDriver(env) {
  for (let attempt = 0; ; attempt++) {
    const port = await freePort();
    const driver = spawnGroup(findDriver(), [`--port=${port}`], { stdio: ["ignore", "pipe", "pipe"], env });
    let text = "";
    driver.stdout.on("data", (d) => { text += d; });
    driver.stderr.on("data", (d) => { text += d; });
    const log = () => text.slice(-1000);
    await Promise.race([new Promise((r) => driver.once("exit", r)), sleep(200)]);
    if (driver.exitCode !== null || driver.signalCode) {
      await ended(driver);
      if (attempt < 5) continue;
      throw new Error(`WebKitWebDriver did not start: ${log()}`);
    }
    for (let i = 0; ; i++) {
      const listening = await command(port, "GET", "/status").then(() => true, (e) => e.code !== "ECONNREFUSED");
      if (listening) return { driver, port, log };
      if (i > 200 || driver.exitCode !== null) {
        driver.kill("SIGKILL");
        await ended(driver);
        throw new Error(`WebKitWebDriver does not listen: ${log()}`);
      }
      await sleep(50);
    }
  }
}

export class Browser {
  constructor(xvfb, folder, { screenRatio, language }) {
    this.xvfb = xvfb;
    this.folder = folder;
    this.screenRatio = screenRatio || 1;
    this.locale = localeOf(language);
    this.pages = new Set();
  }

  // A new window on about:blank, its page of the viewport given, at the ratio asked for or, for
  // none, the screen's (see Page.emulate).
  async newPage({ focused = false, ...viewport } = {}) {
    const ratio = viewport.deviceScaleFactor || this.screenRatio;
    if (!Number.isInteger(ratio)) throw new Error(`WebKitGTK shows no ratio ${ratio}: ${LACKS.fractionalRatio}`);
    // Under Xvfb, which has no GPU, the DMA-BUF renderer composites in llvmpipe, which costs
    // cores and makes a page that changes every 10 ms late.
    const env = { ...process.env, DISPLAY: this.xvfb.display, GDK_BACKEND: "x11", GDK_SCALE: String(ratio),
                  LANG: this.locale, LC_ALL: this.locale, NO_AT_BRIDGE: "1", WEBKIT_DISABLE_DMABUF_RENDERER: "1",
                  XDG_CACHE_HOME: join(this.folder, "cache"), XDG_DATA_HOME: join(this.folder, "data"),
                  XDG_CONFIG_HOME: join(this.folder, "config") };
    delete env.LANGUAGE;
    const { driver, port, log } = await startDriver(env);
    const capabilities = {
      browserName: "MiniBrowser", unhandledPromptBehavior: "ignore", pageLoadStrategy: "none",
      timeouts: { script: 120000, pageLoad: 60000 },
      "webkitgtk:browserOptions": { binary: findMiniBrowser(), args: ["--automation"] },
    };
    let session;
    try {
      ({ sessionId: session } = await command(port, "POST", "/session", { capabilities: { alwaysMatch: capabilities } }));
    } catch (e) {
      driver.kill("SIGKILL");
      await ended(driver);
      throw new Error(`WebKitWebDriver gave no session: ${e.message} ${log()}`);
    }
    const page = new Page(this, driver, port, session, ratio);
    this.pages.add(page);
    await page.emulate({ ...viewport, deviceScaleFactor: ratio });
    if (focused) await page.evaluate(() => window.focus());
    return page;
  }

  async close() {
    for (const page of [...this.pages]) await page.close().catch(() => {});
    this.xvfb.child.kill("SIGTERM");
    await ended(this.xvfb.child);
    rmSync(this.folder, { recursive: true, force: true });
  }
}

// Starts the X server; the browsers start with their pages. `screenRatio`: the ratio of pages
// that ask for none; `language`: the browser's, as a POSIX locale ("C", or a tag as "it-IT").
export async function launch({ screenRatio = 0, language = "" } = {}) {
  const why = missing();
  if (why) throw new Error(why);
  const folder = mkdtempSync(join(tmpdir(), "caldovan-webkit-"));
  const xvfb = await startXvfb(folder);
  return new Browser(xvfb, folder, { screenRatio, language });
}
