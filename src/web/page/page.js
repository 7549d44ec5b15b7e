// The page around the engine: it builds the controls the module lists, draws what the module
// draws and hands it the user's clicks and the timer's ticks. Listeners only queue; the module
// takes the queue inside its waits, so handlers nest exactly as in the desktop window.
"use strict";

// The one-file page carries the site's other files inline (see single_file.mjs); the site
// serves them beside the page.
const CaldovanFiles = (() => {
  const inline = typeof CaldovanInline === "undefined" ? null : CaldovanInline;
  const bytes = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  // Blob URLs, not the data: URLs themselves: of data: candidates in a srcset Chromium takes the
  // densest whatever the screen's ratio.
  const urls = new Map();
  return {
    url(name) {
      const data = inline?.files[name];
      if (data === undefined) return name;
      if (!urls.has(name)) {
        const [, type, base64] = data.match(/^data:([^;,]+);base64,(.*)$/);
        urls.set(name, URL.createObjectURL(new Blob([bytes(base64)], { type })));
      }
      return urls.get(name);
    },
    text: async (name) => inline?.texts[name] ?? (await fetch(name)).text(),
    // The module's binary, for Module.wasmBinary; null when the module fetches it.
    wasm: () => inline && bytes(inline.wasm),
  };
})();

const CaldovanPage = (() => {
  // Set by the module: the timer's period in milliseconds and the event code of its tick. A
  // click's event code is the control's row in the layout table.
  let period = 0;
  let tickEvent = null;
  let noEvent = null;

  const client = document.getElementById("client");
  const controls = [];  // by row of the layout table
  const surfaces = [];  // by surface id
  const queue = [];
  let wake = null;      // resolves the module's wait
  let runningFlag = 0;  // address of EngineState::Running in the module's memory
  let ended = false;
  let drawingName = "";        // what assistive tools call the client area's drawing

  let oneStepFlag = 0;  // address of EngineState::OneStep
  let waitingFlag = 0;  // address of EngineState::Waiting
  // A run goes on, not just a single frame of an option or of Clear.
  const turning = () => runningFlag !== 0 && Module.HEAPU8[runningFlag] !== 0 &&
                        Module.HEAPU8[oneStepFlag] === 0;

  function post(event) {
    if (ended) return;
    queue.push(event);
    if (wake) {
      const w = wake;
      wake = null;
      // A wait that needed no tick ends here: the ticks that fell during it have gone.
      if (spent === Infinity) spent = performance.now();
      w();
    }
  }

  // The 10 ms timer, paced by performance.now(). Its ticks fall on a fixed grid from start() on,
  // as a desktop timer's do, but only a frame's wait needs one: while none waits, a tick would
  // only wake the module to do nothing, so none is set and the page sleeps. A tick that fell due
  // while the module was busy is pending, as the desktop's timer keeps one: the next wait ends at
  // once. A tick that comes late is not made up: the next one is due on the grid after it.
  let gridStart = 0;
  let spent = 0;  // the grid's ticks up to here are gone: taken, or fallen while no frame waited
  let timer = 0;
  let paused = false;  // hidden
  const waitingForTick = () => waitingFlag !== 0 && Module.HEAPU8[waitingFlag] !== 0;
  // The first grid point after `time`.
  const nextTick = (time) => gridStart + (Math.floor((time - gridStart) / period) + 1) * period;
  let due = 0;
  function tick() {
    timer = 0;
    // A timer may fire a little early (its delay in whole milliseconds): the tick is still due's.
    spent = Math.max(performance.now(), due);
    if (!queue.includes(tickEvent)) post(tickEvent);
  }
  // Called as the module starts to wait.
  function armTick() {
    if (ended || paused || !period) return;
    if (!waitingForTick()) {
      // The ticks up to the end of this wait go as the desktop's go while it stands still.
      stopTicks();
      spent = Infinity;
      return;
    }
    if (timer) return;
    const now = performance.now();
    if (spent === Infinity) spent = now;
    due = nextTick(spent);
    if (due <= now) tick();
    else timer = setTimeout(tick, due - now);
  }
  function stopTicks() {
    clearTimeout(timer);
    timer = 0;
  }
  // A hidden page gets its timers throttled anyway; it waits, and on its return goes on at the
  // normal pace, with no burst of frames to catch up.
  document.addEventListener("visibilitychange", () => {
    paused = document.hidden;
    stopTicks();
    if (paused) return;
    gridStart = spent = performance.now();
    if (wake) armTick();
  });

  window.addEventListener("beforeunload", (event) => {
    if (ended || !runningFlag || !Module.HEAPU8[runningFlag]) return;
    event.preventDefault();
    event.returnValue = "";
  });

  // The page's size in pixels, as the module gave it, and the scale that fits it into the window.
  // The layout viewport of a phone or tablet can be wider than its screen (the page's width), but
  // the root element's client box is the part that shows.
  let clientWidth = 0;
  let clientHeight = 0;
  let fitScale = 1;
  const hint = document.getElementById("turn-hint");
  const scaleWithin = (width, height) => Math.min(1, width / clientWidth, height / clientHeight);
  function fitToWindow() {
    if (!clientWidth || !clientHeight) return;
    const root = document.documentElement;
    const [width, height] = [root.clientWidth, root.clientHeight];
    // Too small to read or to tap, where the device turned would show it at least twice as large.
    const small = scaleWithin(width, height);
    hint.hidden = !(small < 0.5 && scaleWithin(height, width) >= 2 * small);
    fitScale = scaleWithin(width, height - hint.offsetHeight);
    // A transform, which every engine lays out, reports and hit-tests alike; each canvas's
    // backing store then follows the device pixels it shows on (placement). As a layer of its
    // own the scaled window shows its canvases unresampled in Chromium too.
    client.style.transform = fitScale < 1 ? `scale(${fitScale})` : "";
    client.style.willChange = fitScale < 1 ? "transform" : "";
    checkRatio();
  }
  window.addEventListener("resize", fitToWindow);

  // Device pixels per pixel of the module's drawing: the screen's (browser zoom included) times
  // the scale that fits the page.
  function pixelRatio() {
    return (window.devicePixelRatio || 1) * fitScale;
  }
  // A zoom or a move to another screen changes the ratio: each canvas then takes the size it is
  // shown at, and the module draws its picture again at the new ratio.
  let ratioEvent = null;
  let drawnRatio = 0;  // the ratio the module draws at; 0 until it has taken one
  // Where a canvas shows, in whole device pixels, worked out rather than read from the canvas,
  // whose reported sizes engines disagree on: its edges, scaled, fall where the browser rounds
  // them to device pixels. `offset` is its place in the window, in the window's pixels. A canvas
  // that is not shown takes the size it would show at.
  function placement(s) {
    const dpr = window.devicePixelRatio || 1;
    const ratio = pixelRatio();
    const frame = client.getBoundingClientRect();
    const box = s.area ? s.area.el.getBoundingClientRect() : frame;
    if (!box.width && !box.height) {
      return { left: 0, top: 0, width: Math.round(s.width * ratio),
               height: Math.round(s.height * ratio), offset: [0, 0], frame };
    }
    // Whole pixels of the layout, whatever fraction an engine reports.
    const offset = [Math.round((box.left - frame.left) / fitScale),
                    Math.round((box.top - frame.top) / fitScale)];
    const [x, y] = [frame.left * dpr + offset[0] * ratio, frame.top * dpr + offset[1] * ratio];
    const left = Math.round(x);
    const top = Math.round(y);
    return { left, top, width: Math.round(x + s.width * ratio) - left,
             height: Math.round(y + s.height * ratio) - top, offset, frame };
  }
  // Scaled to fit, the canvas is laid over exactly the device pixels of its placement, one to
  // each of its own, the page's scale undone, so that the browser neither rounds it in the
  // page's scaled pixels nor resamples it.
  function placeCanvas(s, p) {
    s.canvas.width = p.width;
    s.canvas.height = p.height;
    s.placed = [p.left, p.top, p.width, p.height];
    const style = s.canvas.style;
    const dpr = window.devicePixelRatio || 1;
    if (fitScale === 1) {
      style.left = `${p.offset[0]}px`;
      style.top = `${p.offset[1]}px`;
      style.width = `${s.width}px`;
      style.height = `${s.height}px`;
      style.transform = "";
      return;
    }
    // Whole pixels of the page, which some engines round a canvas's box to, scaled to the
    // device pixels it covers.
    const [width, height] = [Math.ceil(p.width / dpr), Math.ceil(p.height / dpr)];
    style.left = style.top = "0px";
    style.width = `${width}px`;
    style.height = `${height}px`;
    const x = (p.left / dpr - p.frame.left) / fitScale;
    const y = (p.top / dpr - p.frame.top) / fitScale;
    const scale = (pixels, size) => pixels / (size * dpr * fitScale);
    style.transform = `translate(${x}px, ${y}px) scale(${scale(p.width, width)}, ` +
                      `${scale(p.height, height)})`;
  }
  const placedAs = (s, p) => s.placed &&
    [p.left, p.top, p.width, p.height].every((v, i) => v === s.placed[i]);
  function checkRatio() {
    if (ratioEvent === null || !drawnRatio || queue.includes(ratioEvent)) return;
    if (pixelRatio() !== drawnRatio || surfaces.some((s) => !placedAs(s, placement(s)))) {
      post(ratioEvent);
    }
  }
  // Kept, so that the query lives as long as the ratio it watches.
  let resolution = null;
  function watchResolution() {
    resolution = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    resolution.addEventListener("change", () => { watchResolution(); fitToWindow(); },
                                { once: true });
  }
  watchResolution();

  // The pixels of a circle of radius r about (0, 0) as a midpoint circle walks them, by row and
  // then column, each with its angle counter-clockwise on the screen from +x; made once a radius.
  const rings = new Map();
  function ringOf(r) {
    let ring = rings.get(r);
    if (ring) return ring;
    const points = new Map();
    const add = (x, y) => points.set(`${x},${y}`, [x, y]);
    for (let x = r, y = 0, err = 1 - r; x >= y; y++) {
      for (const [px, py] of [[x, y], [y, x], [-y, x], [-x, y], [-x, -y], [-y, -x], [y, -x], [x, -y]]) {
        add(px, py);
      }
      if (err < 0) {
        err += 2 * y + 3;
      } else {
        x -= 1;
        err += 2 * (y - x) + 3;
      }
    }
    const sorted = [...points.values()].sort((a, b) => a[1] - b[1] || a[0] - b[0]);
    ring = { dx: sorted.map((p) => p[0]), dy: sorted.map((p) => p[1]),
             angle: sorted.map(([x, y]) => Math.atan2(-y, x)) };
    rings.set(r, ring);
    return ring;
  }

  // Colour texts made once each: a frame changes the pen colour a few dozen times.
  const colourTexts = new Map();
  function css(colour) {
    let text = colourTexts.get(colour);
    if (text === undefined) {
      const hex = (v) => v.toString(16).padStart(2, "0");
      text = `#${hex(colour & 255)}${hex((colour >> 8) & 255)}${hex((colour >> 16) & 255)}`;
      colourTexts.set(colour, text);
    }
    return text;
  }


  function place(el, left, top, width, height) {
    el.style.left = `${left}px`;
    el.style.top = `${top}px`;
    el.style.width = `${width}px`;
    el.style.height = `${height}px`;
  }

  // Whether a control shows: neither it nor a container it lies in is hidden.
  function shows(c) {
    for (let x = c; x; x = x.container) if (x.el.hidden) return false;
    return true;
  }
  // The document holds what the engine last set only where it shows: the engine keeps writing
  // the indicators that nobody sees, and each write would have the browser work out styles and
  // layout anew. A control takes what it missed once it shows. A caption that changes writes
  // into its one text node: the node stays, so the browser lays out only the caption's own box
  // (each is fixed in size and contained, page.css). Nothing is written with the value it has.
  const placing = ["left", "top", "width", "height"];
  function sync(c) {
    if (!shows(c)) return;
    const dom = c.dom;
    if (dom.caption !== c.caption) {
      dom.caption = c.caption;
      const holder = c.text || c.el;
      const node = holder.firstChild;
      if (c.kind === "textbox") c.el.value = c.caption;
      else if (node && node === holder.lastChild && node.nodeType === Node.TEXT_NODE) node.data = c.caption;
      else holder.textContent = c.caption;
    }
    if (dom.fore !== c.fore) {
      dom.fore = c.fore;
      c.el.style.color = css(c.fore);
    }
    for (const side of placing) {
      if (dom[side] === c[side]) continue;
      dom[side] = c[side];
      c.el.style[side] = `${c[side]}px`;
    }
  }

  // A toggle group is one Tab stop: its chosen option, or its first while none is chosen.
  function options(frame) {
    return [...frame.children].filter((el) => el.getAttribute("role") === "radio");
  }
  function makeStop(frame, stop) {
    const all = options(frame);
    stop ??= all.find((el) => el.getAttribute("aria-checked") === "true") ?? all[0];
    for (const el of all) el.tabIndex = el === stop ? 0 : -1;
  }
  // Arrow keys choose the next or the previous option of the group, as a click on it would; they
  // stop at the group's ends, as the window's do.
  const arrowSteps = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };
  client.addEventListener("keydown", (event) => {
    const el = event.target;
    const step = arrowSteps[event.key];
    if (!step || el.getAttribute("role") !== "radio") return;
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    const all = options(el.parentElement).filter((o) => !o.hidden);
    const next = all[all.indexOf(el) + step];
    if (!next) return;
    next.focus();
    post(Number(next.dataset.row));
  });
  client.addEventListener("focusin", (event) => {
    const el = event.target;
    if (el.getAttribute("role") === "radio") makeStop(el.parentElement, el);
  });

  // A label whose text the engine changes is shown as it changes, and told to assistive tools
  // by a polite live region beside it that carries its name: at most once an interval, the last
  // text always, and in silence while the engine stands still or the page is hidden.
  function makeLive(c, interval) {
    const region = document.createElement("div");
    region.className = "announcer";
    region.setAttribute("role", "status");
    region.setAttribute("aria-live", "polite");
    region.setAttribute("aria-atomic", "true");
    region.setAttribute("aria-label", c.name);
    region.dataset.live = String(c.row);
    region.hidden = c.el.hidden;
    region.textContent = c.caption;
    c.el.removeAttribute("role");
    c.el.removeAttribute("aria-label");
    c.el.setAttribute("aria-hidden", "true");
    c.el.after(region);
    c.live = { region, interval, last: -Infinity, timer: 0 };
  }
  function announce(c) {
    const live = c.live;
    if (live.timer) return;  // the one due takes the newest text
    const wait = Math.max(0, live.last + live.interval - performance.now());
    live.timer = setTimeout(() => {
      live.timer = 0;
      // Timers may fire a fraction early by the page's coarsened clock (Firefox, WebKit).
      if (performance.now() < live.last + live.interval) {
        announce(c);
        return;
      }
      if (live.region.textContent === c.caption) return;
      live.last = performance.now();
      const heard = turning() && !document.hidden;
      live.region.setAttribute("aria-live", heard ? "polite" : "off");
      live.region.textContent = c.caption;
    }, wait);
  }

  function pictureElement(resource) {
    const img = document.createElement("img");
    const stem = resource.replace(/\.png$/, "");
    img.src = CaldovanFiles.url(resource);
    img.srcset = `${img.src} 1x, ${CaldovanFiles.url(`${stem}@2x.png`)} 2x`;
    img.alt = "";
    img.draggable = false;
    return img;
  }

  return {
    // The window: its client area in pixels, its own font size, its face colour, its title and
    // the name assistive tools give its drawing.
    setClient(width, height, fontPx, face, title, name) {
      drawingName = name;
      document.getElementById("heading").textContent = title;
      clientWidth = width;
      clientHeight = height;
      client.style.width = `${width}px`;
      client.style.height = `${height}px`;
      client.style.fontSize = `${fontPx}px`;
      client.style.background = css(face);
      document.body.style.background = css(face);
      // A tab collapses runs of spaces in a title; no-break spaces keep the window's.
      document.title = title.replace(/ {2,}/g, (run) => "\u00a0".repeat(run.length));
      fitToWindow();
    },

    // The decimal separator of the browser's language, as the desktop takes the system's.
    // A language that is no valid tag (a POSIX locale's "C") takes the browser's own default.
    decimalSeparator() {
      for (const language of [navigator.language, undefined]) {
        try {
          const parts = new Intl.NumberFormat(language).formatToParts(1.5);
          return parts.find((p) => p.type === "decimal")?.value ?? ".";
        } catch {
          // the next one
        }
      }
      return ".";
    },

    // One control of the layout table; `container` is the row of its container, -1 for the
    // client area. Rows listed first lie above later ones of the same container; the controls
    // come in reading order, which is the document's order and so the order of Tab.
    addControl(row, kind, container, left, top, width, height, caption, name, tip, shown,
               fontPx, back, fore) {
      const tag = { toggle: "button", button: "button", picture: "button", textbox: "textarea" };
      const el = document.createElement(tag[kind] || "div");
      const c = { kind, el, text: null, row, caption, name, left, top, width, height, fore,
                  live: null, container: container >= 0 ? controls[container] : null };
      c.dom = { caption, left, top, width, height, fore };
      el.className = `${kind === "bordered" ? "label bordered" : kind}`;
      const buttonLike = tag[kind] === "button";
      if (!buttonLike && kind !== "circle" && kind !== "rect") el.style.background = css(back);
      place(el, left, top, width, height);
      el.style.zIndex = String(1000 - row);
      if (fontPx > 0) el.style.fontSize = `${fontPx}px`;
      if (fore >= 0 && kind !== "circle" && kind !== "rect") el.style.color = css(fore);
      // A name only where the role may carry one. A label named apart from its text is a symbol
      // (the axes' "P" and "V"), or a live one (addLiveRegion).
      const textual = kind === "label" || kind === "bordered";
      if (textual && name && name !== caption) el.setAttribute("role", "img");
      if (name && (!textual || name !== caption)) el.setAttribute("aria-label", name);
      if (tip) el.title = tip;
      el.dataset.row = String(row);
      switch (kind) {
        case "frame":
          c.text = document.createElement("span");
          c.text.className = "caption";
          c.text.textContent = caption;
          el.appendChild(c.text);
          el.setAttribute("role", "group");
          break;
        case "area":
          el.setAttribute("role", "group");
          break;
        case "toggle":
          el.type = "button";
          el.setAttribute("role", "radio");
          el.setAttribute("aria-checked", "false");
          el.textContent = caption;
          break;
        case "button":
          el.type = "button";
          el.textContent = caption;
          break;
        case "picture":
          el.type = "button";
          el.appendChild(pictureElement(caption));
          break;
        case "image":
          el.appendChild(pictureElement(caption));
          el.setAttribute("role", "img");
          break;
        case "textbox":
          el.className = "textbox";
          el.readOnly = true;
          el.wrap = "off";
          el.tabIndex = -1;
          CaldovanFiles.text(caption).then((t) => { el.value = t.replace(/\r\n/g, "\n"); });
          break;
        case "circle":
        case "rect": {
          el.classList.add("shape");
          el.setAttribute("role", "img");
          const fill = document.createElement("div");
          fill.style.background = css(fore);
          const side = kind === "circle" ? Math.min(width, height) : 0;
          if (kind === "circle") {
            place(fill, (width - side) / 2, (height - side) / 2, side, side);
            el.appendChild(fill);
          } else {
            el.style.background = css(fore);
          }
          break;
        }
        default:
          el.textContent = caption;
      }
      if (el.tagName === "BUTTON") el.addEventListener("click", () => post(row));
      el.hidden = !shown;
      const holder = container >= 0 ? controls[container].el : client;
      holder.appendChild(el);
      if (kind === "toggle") {
        holder.setAttribute("role", "radiogroup");
        makeStop(holder);
      }
      controls[row] = c;
    },

    addLiveRegion(row, interval) {
      makeLive(controls[row], interval);
    },

    // A canvas over the whole of a control (or of the client area, row -1), `width` by `height`
    // pixels; its backing store follows the device pixels it shows on (takeRatio). A control's
    // canvas lies beside it, just below it, rather than in it: the browser places a canvas in
    // a scaled box a device pixel off where the box's own edge falls between two.
    addSurface(id, row, width, height, background) {
      const canvas = document.createElement("canvas");
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
      const area = row >= 0 ? controls[row] : null;
      if (area) {
        canvas.style.zIndex = area.el.style.zIndex;
        area.el.style.background = "";
        area.el.before(canvas);
        canvas.hidden = !shows(area);
      } else {
        canvas.setAttribute("role", "img");
        canvas.setAttribute("aria-label", drawingName);
        client.insertBefore(canvas, client.firstChild);
      }
      const ctx = canvas.getContext("2d", { alpha: false });
      const s = { canvas, ctx, area, width, height, background: css(background), colour: -1,
                  placed: null };
      surfaces[id] = s;
    },

    // The module is about to draw every canvas again: each takes the size it shows at, filled
    // with its background, and the ratio returned is the one to draw at. `event` is queued
    // whenever either changes.
    takeRatio(event) {
      ratioEvent = event;
      drawnRatio = pixelRatio();
      surfaces.forEach((s, id) => {
        const p = placement(s);
        if (!placedAs(s, p)) placeCanvas(s, p);
        this.fillBackground(id, 0, 0, p.width - 1, p.height - 1);
      });
      return drawnRatio;
    },
    canvasWidth(id) {
      return surfaces[id].canvas.width;
    },
    canvasHeight(id) {
      return surfaces[id].canvas.height;
    },

    // `?plain` in the address: every call drawn at once and every clear erasing the whole canvas,
    // the way that the page's own drawing must look like.
    drawsPlainly() {
      return new URLSearchParams(location.search).has("plain");
    },

    fillBackground(id, x1, y1, x2, y2) {
      const s = surfaces[id];
      s.ctx.fillStyle = s.background;
      s.colour = -1;
      s.ctx.fillRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    },

    // The calls until unclip change no pixel outside the rectangle of whole pixels.
    clip(id, x1, y1, x2, y2) {
      const s = surfaces[id];
      const ctx = s.ctx;
      s.colourBeforeClip = s.colour;
      s.clipped = [x1, y1, x2, y2];
      ctx.save();
      ctx.beginPath();
      ctx.rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
      ctx.clip();
    },
    unclip(id) {
      const s = surfaces[id];
      // The restore takes back the colours set since the clip too.
      s.ctx.restore();
      s.colour = s.colourBeforeClip;
      s.clipped = null;
    },

    colour(s, colour) {
      if (s.colour === colour) return;
      s.colour = colour;
      s.ctx.fillStyle = css(colour);
      s.ctx.strokeStyle = s.ctx.fillStyle;
    },

    // A one-pixel line through both end pixels, as aliased as the desktop's: each run of pixels
    // in the line's major direction is one rectangle.
    line(id, x1, y1, x2, y2, colour) {
      const s = surfaces[id];
      this.colour(s, colour);
      const ctx = s.ctx;
      const dx = Math.abs(x2 - x1);
      const dy = Math.abs(y2 - y1);
      const sx = x1 < x2 ? 1 : -1;
      const sy = y1 < y2 ? 1 : -1;
      if (dx === 0 || dy === 0) {
        ctx.fillRect(Math.min(x1, x2), Math.min(y1, y2), dx + 1, dy + 1);
        return;
      }
      let err = dx - dy;
      let x = x1;
      let y = y1;
      let runX = x;
      let runY = y;
      const flush = (ex, ey) => {
        ctx.fillRect(Math.min(runX, ex), Math.min(runY, ey), Math.abs(ex - runX) + 1,
                     Math.abs(ey - runY) + 1);
      };
      for (;;) {
        if (x === x2 && y === y2) break;
        const e2 = 2 * err;
        let nx = x;
        let ny = y;
        if (e2 > -dy) { err -= dy; nx += sx; }
        if (e2 < dx) { err += dx; ny += sy; }
        // A step across the major direction ends the run.
        if (dx >= dy ? ny !== y : nx !== x) {
          flush(x, y);
          runX = nx;
          runY = ny;
        }
        x = nx;
        y = ny;
      }
      flush(x, y);
    },

    box(id, x1, y1, x2, y2, colour) {
      const s = surfaces[id];
      this.colour(s, colour);
      const w = x2 - x1 + 1;
      const h = y2 - y1 + 1;
      s.ctx.fillRect(x1, y1, w, 1);
      s.ctx.fillRect(x1, y2, w, 1);
      s.ctx.fillRect(x1, y1, 1, h);
      s.ctx.fillRect(x2, y1, 1, h);
    },

    fill(id, x1, y1, x2, y2, colour) {
      const s = surfaces[id];
      this.colour(s, colour);
      s.ctx.fillRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    },

    // Counter-clockwise on the screen from `from` over `sweep` radians; a full turn for a circle.
    // Aliased as the desktop's pen: the ring of whole pixels that a midpoint circle walks, each
    // taken where its angle lies on the arc, so that an arc drawn in pieces within clips is the
    // arc drawn whole (a stroked arc's shading changes with its clip).
    arc(id, cx, cy, r, colour, from, sweep) {
      const s = surfaces[id];
      this.colour(s, colour);
      const ctx = s.ctx;
      const turn = 2 * Math.PI;
      const { dx, dy, angle } = ringOf(r);
      // The pixels outside a clip are left out before they cost a rectangle each.
      const [left, top, right, bottom] = s.clipped ?? [-Infinity, -Infinity, Infinity, Infinity];
      let run = -1;  // the first pixel of the run of taken pixels along a row
      for (let i = 0; i <= dx.length; i++) {
        let taken = false;
        if (i < dx.length) {
          const x = cx + dx[i];
          const y = cy + dy[i];
          const a = angle[i] - from;
          taken = x >= left && x <= right && y >= top && y <= bottom &&
                  (sweep >= turn || a - Math.floor(a / turn) * turn <= sweep);
        }
        const joins = taken && run >= 0 && dy[i] === dy[i - 1] && dx[i] === dx[i - 1] + 1;
        if (run >= 0 && !joins) {
          ctx.fillRect(cx + dx[run], cy + dy[run], dx[i - 1] - dx[run] + 1, 1);
          run = -1;
        }
        if (taken && run < 0) run = i;
      }
    },

    setCaption(row, text) {
      const c = controls[row];
      // Most captions read the same as in the frame before.
      if (c.caption === text) return;
      c.caption = text;
      sync(c);
      if (c.live && !c.el.hidden) announce(c);
    },
    setFore(row, colour) {
      const c = controls[row];
      c.fore = colour;
      sync(c);
    },
    setVisible(row, visible) {
      const c = controls[row];
      if (c.el.hidden === !visible) return;
      c.el.hidden = !visible;
      if (visible) for (const x of controls) if (x) sync(x);
      for (const surface of surfaces) if (surface.area) surface.canvas.hidden = !shows(surface.area);
      if (!c.live) return;
      c.live.region.hidden = !visible;
      if (visible) announce(c);
    },
    setLeft(row, px) {
      const c = controls[row];
      c.left = px;
      sync(c);
    },
    setTop(row, px) {
      const c = controls[row];
      c.top = px;
      sync(c);
    },
    setBounds(row, left, top, width, height) {
      Object.assign(controls[row], { left, top, width, height });
      sync(controls[row]);
    },
    // Chooses one option of a group and releases the others; it becomes the group's Tab stop.
    markOption(row) {
      const el = controls[row].el;
      for (const option of options(el.parentElement)) {
        option.setAttribute("aria-checked", String(option === el));
      }
      makeStop(el.parentElement, el);
    },

    setRunningFlag(address) {
      runningFlag = address;
    },
    setOneStepFlag(address) {
      oneStepFlag = address;
    },

    // Lets the page read whether a frame waits for the timer's tick.
    setWaitingFlag(address) {
      waitingFlag = address;
    },

    start(interval, tick, none) {
      period = interval;
      tickEvent = tick;
      noEvent = none;
      gridStart = spent = performance.now();
    },

    // Takes the oldest queued event.
    nextEvent() {
      return queue.length ? queue.shift() : noEvent;
    },
    pending() {
      return queue.length > 0;
    },
    // Resolves once an event is queued.
    waitForEvent() {
      if (!queue.length) armTick();
      if (queue.length) return Promise.resolve();
      return new Promise((resolve) => { wake = resolve; });
    },

    // The X button's close: the engine has stopped for good.
    end() {
      ended = true;
      stopTicks();
      queue.length = 0;
      document.getElementById("stage").hidden = true;
      document.getElementById("ended").hidden = false;
      document.getElementById("restart").focus();
    },
  };
})();

document.getElementById("restart").addEventListener("click", () => location.reload());

// The module starts once the face is loaded, so that the first picture has its real font.
var Module = {
  noInitialRun: true,
  wasmBinary: CaldovanFiles.wasm(),
  onRuntimeInitialized() {
    document.fonts.load('bold 11px "Liberation Sans"').finally(() => Module.callMain([]));
  },
};
