// What the three browser drivers share: finding programs, the pages' common steps, WebDriver's
// input actions (the same in classic WebDriver and in BiDi), and decoding their screenshots.
import { spawn } from "node:child_process";
import { accessSync, constants, existsSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:net";
import { delimiter, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";

// CTest's SKIP_RETURN_CODE for the page tests.
export const SKIP = 77;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

// The program that $variable names, or the first of `names` on PATH (a name may be a whole
// path); null when there is none.
export function findProgram(variable, names) {
  const chosen = process.env[variable];
  if (chosen) return executable(chosen) ? chosen : null;
  for (const name of names) {
    if (name.startsWith("/")) {
      if (executable(name)) return name;
      continue;
    }
    for (const dir of (process.env.PATH || "").split(delimiter)) {
      if (dir && executable(join(dir, name))) return join(dir, name);
    }
  }
  return null;
}

// A TCP port on 127.0.0.1 that nothing listens on now.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Browsers, drivers and X servers start in process groups of their own, so that the processes
// they start end with them. Whatever is left when node exits is ended here, with the folders
// made for it; and should node be killed outright, a shell in the group, holding none of its
// pipes, ends the group and removes them once node is gone.
const started = new Map();  // child -> folders to remove
function killGroup(child) {
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    // gone already
  }
}
process.on("exit", () => {
  for (const [child, folders] of started) {
    killGroup(child);
    for (const f of folders) rmSync(f, { recursive: true, force: true });
  }
});
for (const [signal, number] of [["SIGINT", 2], ["SIGHUP", 1], ["SIGTERM", 15]]) {
  process.once(signal, () => process.exit(128 + number));
}
const WATCH = `node=$1; shift; folders=$1; shift
(while kill -0 "$node" 2>/dev/null; do sleep 1; done; [ -z "$folders" ] || rm -rf -- $folders; kill -KILL 0) \
  </dev/null >/dev/null 2>&1 3>&- 4>&- &
exec "$@"`;

// Spawns `program` as spawn() does, in a group of its own that ends with node; `folders` (made
// for it, without spaces) are removed with it.
export function spawnGroup(program, args, options = {}, folders = []) {
  const child = spawn("/bin/sh", ["-c", WATCH, "sh", String(process.pid), folders.join(" "), program, ...args],
                      { ...options, detached: true });
  started.set(child, folders);
  return child;
}

// Resolves once the process has ended, killing its group for good after `grace` ms; then ends
// what the group still holds and forgets the process.
export async function ended(child, grace = 5000) {
  if (child.exitCode === null && !child.signalCode) {
    await new Promise((resolve) => {
      const timer = setTimeout(() => killGroup(child), grace);
      child.once("exit", () => {
        clearTimeout(timer);
        resolve();
      });
    });
  }
  killGroup(child);
  started.delete(child);
}

// axe-core's axe.min.js: $CALDOVAN_AXE_CORE, else a node_modules/axe-core in the build's
// tests/web folder (`cmake --build build --target axe-core` puts it there) or beside this file.
export function findAxeCore() {
  const here = dirname(fileURLToPath(import.meta.url));
  const candidates = [process.env.CALDOVAN_AXE_CORE,
                      process.env.CALDOVAN_WEB_TESTS && join(process.env.CALDOVAN_WEB_TESTS, "node_modules"),
                      join(here, "node_modules")]
    .filter(Boolean)
    .map((p) => (p.endsWith(".js") ? p : join(p, "axe-core", "axe.min.js")));
  return candidates.find((p) => existsSync(p)) ?? null;
}

// The function's source called with JSON arguments, or an expression as it is.
export function expression(f, args) {
  if (typeof f === "string") return f;
  return `(${f})(${args.map((a) => JSON.stringify(a) ?? "undefined").join(", ")})`;
}

// Commands with ids, answers by id, events to listeners by a key: what the DevTools protocol
// and WebDriver BiDi share. A protocol's connection writes a message (write), says what error an
// answer carries (failure) and by which key an event is heard (eventKey).
export class JsonConnection {
  constructor() {
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();  // key -> Set of functions
    this.closed = false;
  }

  lost(why) {
    this.closed = true;
    for (const { reject, method } of this.pending.values()) reject(new Error(`${method}: ${why}`));
    this.pending.clear();
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      const failure = this.failure(message);
      if (failure) call.reject(new Error(`${call.method}: ${failure}`));
      else call.resolve(message.result);
      return;
    }
    for (const f of [...(this.listeners.get(this.eventKey(message)) ?? [])]) f(message.params);
  }

  // Sends `message` (its method's command) with the next id; resolves with the answer's result.
  call(message) {
    const { method } = message;
    if (this.closed) return Promise.reject(new Error(`${method}: the browser is gone`));
    message.id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(message.id, { resolve, reject, method });
      this.write(JSON.stringify(message));
    });
  }

  listen(key, f) {
    if (!this.listeners.has(key)) this.listeners.set(key, new Set());
    this.listeners.get(key).add(f);
    return () => this.listeners.get(key).delete(f);
  }
}

// What every driver's page does the same way, on top of its own evaluate, click and screenshot.
export class BasePage {
  constructor() {
    this.closed = false;
    // Console errors, uncaught exceptions and failed loads, as they come, as texts.
    this.errors = [];
    // Every console message: { type, text }.
    this.messages = [];
    // What a dialog that opens gets: true accepts it, false dismisses it.
    this.acceptDialogs = false;
    this.dialogs = [];  // their types, "beforeunload", "alert", ...
  }

  // Polls until the function (or expression) is truthy in the page; returns its value. On a
  // timeout the error carries the page's console errors.
  async waitFor(f, { args = [], timeout = 30000, interval = 20 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(f, ...args);
      if (value) return value;
      if (Date.now() > end) {
        const console = this.errors.length ? this.errors.join("; ") : "nothing";
        throw new Error(`timed out after ${timeout} ms waiting for ${String(f)} (console: ${console})`);
      }
      await sleep(interval);
    }
  }

  // The centre of the first element matching a CSS selector, in CSS pixels of the viewport.
  async centreOf(selector) {
    const box = await this.evaluate((s) => {
      const r = document.querySelector(s)?.getBoundingClientRect();
      return r && { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, selector);
    if (!box) throw new Error(`no element ${selector}`);
    return box;
  }
  async clickOn(selector) {
    const { x, y } = await this.centreOf(selector);
    await this.click(x, y);
  }

  // The viewport's pixels, decoded (see decodePng).
  async pixels() {
    return decodePng(await this.screenshot());
  }
}

// A page driven by WebDriver's input actions, BiDi's or classic's: its driver sends them
// (perform). A finger's actions are touch events in Firefox and a mouse's in WebKitGTK.
export class ActionsPage extends BasePage {
  async click(x, y, options = {}) {
    await this.perform(pointerActions(x, y, options));
  }
  async tap(x, y) {
    await this.perform(pointerActions(x, y, { pointerType: "touch" }));
  }
  async press(key, mods = {}) {
    await this.perform(keyActions(key, mods));
  }
}

// WebDriver's codes of the keys the tests press, by their DOM `key` name.
const KEY_CODES = {
  Tab: "\uE004", Enter: "\uE007", Escape: "\uE00C", End: "\uE010", Home: "\uE011",
  ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
};
const MODIFIER_CODES = { shift: "\uE008", ctrl: "\uE009", alt: "\uE00A", meta: "\uE03D" };

// The input sources of a key pressed and released with modifiers such as { shift: true }.
export function keyActions(key, mods = {}) {
  const code = KEY_CODES[key] ?? (key.length === 1 ? key : null);
  if (!code) throw new Error(`press: no such key ${key}`);
  const held = Object.entries(mods).filter(([, on]) => on).map(([name]) => MODIFIER_CODES[name]);
  const actions = [...held.map((value) => ({ type: "keyDown", value })),
                   { type: "keyDown", value: code }, { type: "keyUp", value: code },
                   ...held.reverse().map((value) => ({ type: "keyUp", value }))];
  return [{ type: "key", id: "keyboard", actions }];
}

// A press and release at (x, y), CSS pixels of the viewport, by a mouse or a finger. WebDriver
// wants whole pixels.
export function pointerActions(x, y, { pointerType = "mouse", clickCount = 1 } = {}) {
  const press = [{ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }];
  return [{
    type: "pointer", id: pointerType, parameters: { pointerType },
    actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" },
              ...Array(clickCount).fill(press).flat()],
  }];
}

// An 8-bit RGB or RGBA PNG, as the browsers write their screenshots: at(x, y) is [r, g, b] or
// null outside the picture.
export function decodePng(png) {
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
    width, height, png,
    at(x, y) {
      if (x < 0 || y < 0 || x >= width || y >= height) return null;
      const i = y * stride + x * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
    // Whether the colour is somewhere in the box, edges included.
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
    // The raw bytes of a box, to compare two pictures' boxes.
    region(x0, y0, x1, y1) {
      const parts = [];
      for (let y = y0; y < y1; y++) parts.push(pixels.subarray(y * stride + x0 * channels, y * stride + x1 * channels));
      return Buffer.concat(parts);
    },
  };
}

export const same = (a, b) => a !== null && a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
