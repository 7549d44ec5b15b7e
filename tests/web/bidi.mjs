// Firefox for the page tests, over WebDriver BiDi: the system's Firefox headless on a fresh
// profile with its own --remote-debugging-port, and a WebSocket to it: node's own where this
// node has one, else Debian's node-ws. Each page is a window of its own, so that none is a
// background tab, whose timers Firefox slows down.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ActionsPage, JsonConnection, ended, expression, findProgram, sleep, spawnGroup } from "./driver_common.mjs";

export const findFirefox = () => findProgram("CALDOVAN_FIREFOX", ["firefox-esr", "firefox"]);

const NODE_WS = "/usr/share/nodejs/ws";
function webSocketClass() {
  if (globalThis.WebSocket) return globalThis.WebSocket;
  return existsSync(NODE_WS) ? createRequire(import.meta.url)(NODE_WS) : null;
}

// Why the tests cannot drive Firefox here, or null.
export function missing() {
  if (!findFirefox()) {
    return process.env.CALDOVAN_FIREFOX
      ? `CALDOVAN_FIREFOX=${process.env.CALDOVAN_FIREFOX} is not an executable`
      : "no Firefox on PATH (install the Debian package firefox-esr, or set CALDOVAN_FIREFOX)";
  }
  if (!webSocketClass()) return "this node has no WebSocket client (install the Debian package node-ws)";
  return null;
}

// A fresh profile that asks nothing of the network: no updates, no telemetry, no first-run pages.
const PREFS = {
  "app.update.auto": false, "app.update.enabled": false, "app.normandy.enabled": false,
  "browser.aboutwelcome.enabled": false, "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false, "browser.safebrowsing.downloads.enabled": false,
  "browser.shell.checkDefaultBrowser": false, "browser.startup.homepage_override.mstone": "ignore",
  "browser.newtabpage.enabled": false, "browser.startup.page": 0,
  "datareporting.healthreport.uploadEnabled": false, "datareporting.policy.dataSubmissionEnabled": false,
  "toolkit.telemetry.enabled": false, "toolkit.telemetry.server": "", "extensions.update.enabled": false,
  "extensions.getAddons.cache.enabled": false, "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false, "network.dns.disablePrefetch": true,
  "network.prefetch-next": false, "browser.region.network.url": "", "browser.search.update": false,
  "media.gmp-manager.updateEnabled": false, "services.settings.server": "",
};

// Plain values from BiDi's serialised ones.
function plain(remote) {
  if (!remote) return undefined;
  const { type, value } = remote;
  switch (type) {
    case "undefined": return undefined;
    case "null": return null;
    case "number":
      return typeof value === "number" ? value : { NaN, "-0": -0, Infinity, "-Infinity": -Infinity }[value];
    case "bigint": return BigInt(value);
    case "array": case "set": return value?.map(plain) ?? [];
    case "object": case "map":
      return Object.fromEntries((value ?? []).map(([k, v]) => [typeof k === "string" ? k : plain(k), plain(v)]));
    case "date": return value;
    default: return value !== undefined ? value : { type };
  }
}

class Connection extends JsonConnection {
  constructor(socket) {
    super();
    this.socket = socket;
    socket.onmessage = (event) => this.receive(JSON.parse(String(event.data)));
    socket.onclose = () => this.lost("the browser closed its socket");
  }

  write(text) {
    this.socket.send(text);
  }
  failure(answer) {
    return answer.type === "error" ? `${answer.error}: ${answer.message}` : null;
  }
  eventKey(message) {
    return message.method;
  }

  send(method, params = {}) {
    return this.call({ method, params });
  }

  on(method, f) {
    return this.listen(method, f);
  }
}

export class Page extends ActionsPage {
  constructor(browser, context) {
    super();
    this.browser = browser;
    this.context = context;
    this.target = { context };
    this.on("log.entryAdded", (entry) => {
      this.messages.push({ type: entry.method ?? entry.type, text: entry.text });
      if (entry.level === "error") this.errors.push(entry.text);
    });
    this.on("browsingContext.userPromptOpened", ({ type }) => {
      this.dialogs.push(type);
      this.send("browsingContext.handleUserPrompt", { context, accept: this.acceptDialogs }).catch(() => {});
    });
    this.on("browsingContext.contextDestroyed", () => {
      this.closed = true;
    });
  }

  send(method, params = {}) {
    return this.browser.connection.send(method, params);
  }
  // Listens to this page's events of one kind; returns the function that stops listening.
  on(method, f) {
    return this.browser.connection.on(method, (params) => {
      const context = params.context ?? params.source?.context;
      if (context === this.context) f(params);
    });
  }

  // Firefox logs no request for file:// and data: URLs; those the page fetches over http are
  // in its Resource Timing too, which requested() adds.
  async recordRequests() {
    this.requests = [];
    this.on("network.beforeRequestSent", ({ request }) => this.requests.push(request.url));
  }
  async requested() {
    const timed = await this.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name));
    return [...new Set([...this.requests, ...timed])];
  }

  // Viewport size in CSS pixels and device pixels per CSS pixel (0: the screen's). A desktop
  // Firefox has no phone's layout viewport to emulate, and takes a finger's input as it is:
  // `mobile` and `touch` change nothing.
  async emulate({ width = 1219, height = 532, deviceScaleFactor = 1, mobile = false, touch = mobile } = {}) {
    await this.send("browsingContext.setViewport", {
      context: this.context, viewport: { width, height }, devicePixelRatio: deviceScaleFactor || null,
    });
    this.viewport = { width, height, deviceScaleFactor, mobile, touch };
  }

  async goto(url, { timeout = 30000 } = {}) {
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${url}: not loaded within ${timeout} ms`)), timeout);
    });
    try {
      await Promise.race([this.send("browsingContext.navigate", { context: this.context, url, wait: "complete" }), late]);
    } finally {
      clearTimeout(timer);
    }
  }

  async evaluate(f, ...args) {
    const answer = await this.send("script.evaluate", {
      expression: expression(f, args), target: this.target, awaitPromise: true, userActivation: true,
      resultOwnership: "none", serializationOptions: { maxObjectDepth: 100, maxDomDepth: 0 },
    });
    if (answer.type === "exception") throw new Error(`in the page: ${answer.exceptionDetails.text}`);
    return plain(answer.result);
  }

  perform(actions) {
    return this.send("input.performActions", { context: this.context, actions });
  }

  // The viewport as PNG bytes, in device pixels.
  async screenshot() {
    const { data } = await this.send("browsingContext.captureScreenshot", { context: this.context, origin: "viewport" });
    return Buffer.from(data, "base64");
  }

  // BiDi has no tab titles: the document's, which Firefox's tab shows.
  title() {
    return this.evaluate(() => document.title);
  }

  // Closes the window. With `runBeforeUnload` the page may ask first (dialogs answer as set in
  // acceptDialogs); the result says whether the window is gone after `wait` ms.
  async close({ runBeforeUnload = false, wait = 500 } = {}) {
    if (this.closed) return true;
    const closing = this.send("browsingContext.close", { context: this.context, promptUnload: runBeforeUnload })
      .catch(() => {});
    if (runBeforeUnload) await sleep(wait);
    else await closing;
    return this.closed;
  }
}

export class Browser {
  constructor(child, connection, profile) {
    this.child = child;
    this.connection = connection;
    this.profile = profile;
  }

  async newPage({ focused = false, ...viewport } = {}) {
    const { context } = await this.connection.send("browsingContext.create", { type: "window" });
    const page = new Page(this, context);
    await page.emulate(viewport);
    if (focused) await this.connection.send("browsingContext.activate", { context });
    return page;
  }

  async close() {
    if (!this.connection.closed) {
      await this.connection.send("browser.close").catch(() => {});
    }
    this.connection.socket.close();
    await ended(this.child);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

// Starts Firefox headless on a fresh profile, as on a screen of `screenRatio` device pixels per
// pixel (where a page emulates none), with `language` as the language it asks pages in.
export async function launch({ executablePath = findFirefox(), screenRatio = 0, language = "" } = {}) {
  const why = missing();
  if (why) throw new Error(why);
  const profile = mkdtempSync(join(tmpdir(), "caldovan-firefox-"));
  const prefs = { ...PREFS };
  if (screenRatio) prefs["layout.css.devPixelsPerPx"] = String(screenRatio);
  if (language) prefs["intl.accept_languages"] = language;
  writeFileSync(join(profile, "user.js"),
                Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(""));
  const child = spawnGroup(executablePath, ["--headless", "--remote-debugging-port=0", "--profile", profile,
                                            "--no-remote", "about:blank"],
                           { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: "1" } },
                           [profile]);
  let log = "";
  try {
    const url = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("Firefox did not open its WebDriver BiDi port in 60 s")), 60000);
      const read = (d) => {
        log += d;
        const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(log);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      };
      child.stdout.on("data", read);
      child.stderr.on("data", read);
      child.once("error", reject);
      child.once("exit", (code, signal) => reject(new Error(`Firefox ended at start (${signal ?? code})`)));
    });
    const WebSocket = webSocketClass();
    const socket = new WebSocket(`${url}/session`);
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error(`no WebSocket to ${url}`));
    });
    const connection = new Connection(socket);
    await connection.send("session.new", { capabilities: { alwaysMatch: { unhandledPromptBehavior: { default: "ignore" } } } });
    await connection.send("session.subscribe", {
      events: ["log.entryAdded", "browsingContext.userPromptOpened", "browsingContext.contextDestroyed",
               "network.beforeRequestSent"],
    });
    return new Browser(child, connection, profile);
  } catch (e) {
    child.kill("SIGKILL");
    await ended(child);
    rmSync(profile, { recursive: true, force: true });
    throw new Error(`${e.message}: ${log.slice(-2000)}`);
  }
}
