// Chromium for the page tests: a small DevTools client on node's standard library alone. It
// starts the system's Chromium with --remote-debugging-pipe and speaks the protocol over fds 3
// (to the browser) and 4 (from it), one JSON message per NUL-terminated chunk. Tests reach it
// through browsers.mjs.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BasePage, JsonConnection, ended, expression, findProgram, sleep, spawnGroup } from "./driver_common.mjs";

// $CALDOVAN_CHROMIUM, or chromium (then chromium-browser) on PATH; null when there is none.
export const findChromium = () => findProgram("CALDOVAN_CHROMIUM", ["chromium", "chromium-browser"]);

// Why the tests cannot drive Chromium here, or null.
export function missing() {
  if (findChromium()) return null;
  return process.env.CALDOVAN_CHROMIUM
    ? `CALDOVAN_CHROMIUM=${process.env.CALDOVAN_CHROMIUM} is not an executable`
    : "no Chromium on PATH (install the Debian package chromium, or set CALDOVAN_CHROMIUM)";
}

export const FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                      "--disable-background-networking", "--disable-component-update",
                      "--disable-sync"];

// The protocol over the pipe: commands with ids, answers by id, events to listeners.
class Connection extends JsonConnection {
  constructor(toBrowser, fromBrowser) {
    super();
    this.out = toBrowser;
    let rest = Buffer.alloc(0);
    fromBrowser.on("data", (chunk) => {
      rest = Buffer.concat([rest, chunk]);
      for (let end = rest.indexOf(0); end >= 0; end = rest.indexOf(0)) {
        const text = rest.subarray(0, end).toString("utf8");
        rest = rest.subarray(end + 1);
        this.receive(JSON.parse(text));
      }
    });
    fromBrowser.on("close", () => this.lost("the browser closed its pipe"));
    toBrowser.on("error", () => this.lost("the browser's pipe broke"));
  }

  write(text) {
    this.out.write(`${text}\0`);
  }
  failure(answer) {
    return answer.error?.message;
  }
  eventKey(message) {
    return `${message.sessionId ?? ""} ${message.method}`;
  }

  send(method, params = {}, sessionId = undefined) {
    const message = { method, params };
    if (sessionId) message.sessionId = sessionId;
    return this.call(message);
  }

  on(method, f, sessionId = "") {
    return this.listen(`${sessionId} ${method}`, f);
  }

  // The next such event whose parameters pass `test`, or a rejection after `timeout` ms.
  once(method, { sessionId = "", test = () => true, timeout = 30000 } = {}) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        off();
        reject(new Error(`no ${method} within ${timeout} ms`));
      }, timeout);
      const off = this.on(method, (params) => {
        if (!test(params)) return;
        clearTimeout(timer);
        off();
        resolve(params);
      }, sessionId);
    });
  }
}

// Keys by their DOM `key` name, as Input.dispatchKeyEvent wants them.
const KEYS = {
  Tab: { code: "Tab", keyCode: 9 },
  Enter: { code: "Enter", keyCode: 13, text: "\r" },
  Escape: { code: "Escape", keyCode: 27 },
  " ": { code: "Space", keyCode: 32, text: " " },
  End: { code: "End", keyCode: 35 },
  Home: { code: "Home", keyCode: 36 },
  ArrowLeft: { code: "ArrowLeft", keyCode: 37 },
  ArrowUp: { code: "ArrowUp", keyCode: 38 },
  ArrowRight: { code: "ArrowRight", keyCode: 39 },
  ArrowDown: { code: "ArrowDown", keyCode: 40 },
};
const MODIFIERS = { alt: 1, ctrl: 2, meta: 4, shift: 8 };

// Chromium's text for a value in the page's console.
function describe(remote) {
  if (remote.value !== undefined) return String(remote.value);
  if (remote.unserializableValue !== undefined) return remote.unserializableValue;
  return remote.description ?? remote.type;
}

export class Page extends BasePage {
  constructor(browser, targetId, sessionId) {
    super();
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.on("Runtime.consoleAPICalled", ({ type, args }) => {
      const text = args.map(describe).join(" ");
      this.messages.push({ type, text });
      if (type === "error" || type === "assert") this.errors.push(text);
    });
    this.on("Runtime.exceptionThrown", ({ exceptionDetails: d }) => {
      this.errors.push(d.exception ? describe(d.exception) : d.text);
    });
    this.on("Log.entryAdded", ({ entry }) => {
      if (entry.level === "error") this.errors.push(`${entry.text}${entry.url ? ` (${entry.url})` : ""}`);
    });
    this.on("Page.javascriptDialogOpening", ({ type }) => {
      this.dialogs.push(type);
      this.send("Page.handleJavaScriptDialog", { accept: this.acceptDialogs }).catch(() => {});
    });
  }

  send(method, params = {}) {
    return this.browser.connection.send(method, params, this.sessionId);
  }
  // Listens to one of this page's events; returns the function that stops listening.
  on(method, f) {
    return this.browser.connection.on(method, f, this.sessionId);
  }
  once(method, options = {}) {
    return this.browser.connection.once(method, { ...options, sessionId: this.sessionId });
  }

  // From now on, the URL of every request the page makes is kept, for requested().
  async recordRequests() {
    this.requests = [];
    this.on("Network.requestWillBeSent", ({ request }) => this.requests.push(request.url));
    await this.send("Network.enable");
  }
  async requested() {
    return this.requests;
  }

  // Viewport size in CSS pixels, device pixels per CSS pixel, a phone's or tablet's layout
  // viewport (`mobile`) and touch input (`touch`).
  async emulate({ width = 1219, height = 532, deviceScaleFactor = 1, mobile = false,
                  touch = mobile } = {}) {
    const landscape = width > height;
    await this.send("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor, mobile, screenWidth: width, screenHeight: height,
      screenOrientation: landscape ? { type: "landscapePrimary", angle: 90 }
                                   : { type: "portraitPrimary", angle: 0 },
    });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: touch, maxTouchPoints: touch ? 5 : 1 });
    this.viewport = { width, height, deviceScaleFactor, mobile, touch };
  }

  // Loads `url` and waits for its load event.
  async goto(url, { timeout = 30000 } = {}) {
    const loaded = this.once("Page.loadEventFired", { timeout });
    const { errorText } = await this.send("Page.navigate", { url });
    if (errorText) {
      loaded.catch(() => {});
      throw new Error(`${url}: ${errorText}`);
    }
    await loaded;
  }

  // The value of a function (called with JSON arguments) or an expression in the page; a
  // promise is awaited. A thrown exception rejects with its text.
  async evaluate(f, ...args) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression: expression(f, args), awaitPromise: true, returnByValue: true, userGesture: true,
    });
    if (exceptionDetails) {
      const d = exceptionDetails;
      throw new Error(`in the page: ${d.exception ? describe(d.exception) : d.text}`);
    }
    return result.value;
  }

  // A left click at (x, y) in CSS pixels of the viewport.
  async click(x, y, { clickCount = 1 } = {}) {
    await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    for (const type of ["mousePressed", "mouseReleased"]) {
      await this.send("Input.dispatchMouseEvent", { type, x, y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount });
    }
  }

  // A finger's tap at (x, y); needs touch in emulate().
  async tap(x, y) {
    await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
    await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }

  // Presses and releases a key, by its DOM `key` ("Tab", "ArrowDown", " ", "a"), with modifiers
  // such as { shift: true }.
  async press(key, mods = {}) {
    const known = KEYS[key];
    if (!known && key.length !== 1) throw new Error(`press: no such key ${key}`);
    const k = known ?? { code: `Key${key.toUpperCase()}`, keyCode: key.toUpperCase().charCodeAt(0), text: key };
    const modifiers = Object.entries(mods).reduce((m, [name, on]) => m | (on ? MODIFIERS[name] : 0), 0);
    const common = { key, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode, modifiers };
    await this.send("Input.dispatchKeyEvent", { type: k.text ? "keyDown" : "rawKeyDown", ...common, text: k.text, unmodifiedText: k.text });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...common });
  }

  // The viewport as PNG bytes, in device pixels.
  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png", fromSurface: true, captureBeyondViewport: false });
    return Buffer.from(data, "base64");
  }

  // The title as the tab shows it: the browser's own target list.
  async title() {
    const { targetInfos } = await this.browser.connection.send("Target.getTargets");
    return targetInfos.find((t) => t.targetId === this.targetId)?.title;
  }

  // Closes the tab. With `runBeforeUnload` the page may ask first (dialogs answer as set in
  // acceptDialogs); the result says whether the tab is gone after `wait` ms.
  async close({ runBeforeUnload = false, wait = 500 } = {}) {
    if (this.closed) return true;
    if (runBeforeUnload) {
      await this.send("Page.close").catch(() => {});
      await sleep(wait);
    } else {
      await this.browser.connection.send("Target.closeTarget", { targetId: this.targetId });
      if (!this.closed) {
        await this.browser.connection.once("Target.targetDestroyed", {
          test: (p) => p.targetId === this.targetId, timeout: 5000 }).catch(() => {});
      }
    }
    return this.closed;
  }
}

export class Browser {
  constructor(child, connection, profile) {
    this.child = child;
    this.connection = connection;
    this.profile = profile;
    this.pages = new Map();
    connection.on("Target.targetDestroyed", ({ targetId }) => {
      const page = this.pages.get(targetId);
      if (page) page.closed = true;
      this.pages.delete(targetId);
    });
  }

  // A command to the browser itself, outside any tab.
  send(method, params = {}) {
    return this.connection.send(method, params);
  }

  // The browser's processes with the processor time each has used: [{ type, id, cpuTime }],
  // type "browser", "renderer", "GPU" or a service's name, cpuTime in seconds.
  async processes() {
    return (await this.send("SystemInfo.getProcessInfo")).processInfo;
  }

  // A new tab on about:blank, emulating the viewport given (see Page.emulate); `focused`: the
  // page has the focus although headless Chromium shows no window.
  async newPage({ focused = false, ...viewport } = {}) {
    const { targetId } = await this.connection.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.connection.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    this.pages.set(targetId, page);
    await Promise.all(["Page.enable", "Runtime.enable", "Log.enable"].map((m) => page.send(m)));
    await page.emulate(viewport);
    if (focused) await page.send("Emulation.setFocusEmulationEnabled", { enabled: true });
    return page;
  }

  async close() {
    if (!this.connection.closed) {
      await this.connection.send("Browser.close").catch(() => {});
    }
    await ended(this.child);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

// Starts Chromium headless on a fresh profile, drawing as a screen of `screenRatio` device
// pixels per pixel would (where a page emulates none), in the browser's language `language`;
// `args` are added to FLAGS.
export async function launch({ executablePath = findChromium(), screenRatio = 0, language = "",
                               args = [] } = {}) {
  if (!executablePath) throw new Error("no Chromium (install the Debian package chromium)");
  const profile = mkdtempSync(join(tmpdir(), "caldovan-chromium-"));
  const all = [...FLAGS, `--user-data-dir=${profile}`, "--remote-debugging-pipe", ...args];
  if (screenRatio) all.push(`--force-device-scale-factor=${screenRatio}`);
  if (language) all.push(`--lang=${language}`, `--accept-lang=${language}`);
  if (process.getuid?.() === 0) all.push("--no-sandbox");  // Chromium refuses root otherwise
  const child = spawnGroup(executablePath, [...all, "about:blank"],
                           { stdio: ["ignore", "pipe", "pipe", "pipe", "pipe"] }, [profile]);
  // The browser's own chatter is kept for when it fails to start.
  let log = "";
  child.stdout.on("data", (d) => { log += d; });
  child.stderr.on("data", (d) => { log += d; });
  try {
    await new Promise((resolve, reject) => {
      child.once("spawn", resolve);
      child.once("error", reject);
    });
  } catch (e) {
    rmSync(profile, { recursive: true, force: true });
    throw new Error(`Chromium did not start: ${e.message}`);
  }
  const connection = new Connection(child.stdio[3], child.stdio[4]);
  const browser = new Browser(child, connection, profile);
  const exited = new Promise((_, reject) => child.once("exit", (code, signal) =>
    reject(new Error(`Chromium ended at start (${signal ?? code}): ${log.slice(-2000)}`))));
  const started = Promise.race([connection.send("Browser.getVersion"), exited]);
  exited.catch(() => {});
  try {
    await started;
    await connection.send("Target.setDiscoverTargets", { discover: true });
  } catch (e) {
    child.kill("SIGKILL");
    await ended(child);
    rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  return browser;
}
