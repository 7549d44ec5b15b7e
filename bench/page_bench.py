#!/usr/bin/env python3
"""Processor time of the whole browser showing the page, beside two comparison pages and the
desktop window.

Each run starts Debian's headless Chromium with software rendering (as the page tests do) on one
page at one device pixel ratio, and sums user and system time over the browser's whole process
tree (browser, GPU, renderer and utility processes) from /proc, as a percentage of one core:

  page      the built page: standing still after activation, turning after Go, and after Stop
  still     bench/pages/still.html: the window's size, standing still, a 10 ms timer doing nothing
  moving    bench/pages/moving.html: the same motion the cheapest way, from Go to Stop
  desktop   the desktop window under Xvfb (bench/turning.py), with its X server

Runs take turns, round after round, so that all of them see the same machine; the load is printed
at the start and at the end.

  bench/page_bench.py --site build/web/site --program build/src/ui/caldovan-engine --rounds 3
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import turning  # noqa: E402

HZ = os.sysconf("SC_CLK_TCK")
WIDTH, HEIGHT = 1219, 532  # the window's client area in pixels
TWIPS_PER_PIXEL = 15.0
GO = (13080, 0, 615, 375)  # left, top, width, height in twips, the same on every page
STOP = (15240, 0, 615, 375)
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")


class Browser:
    """Headless Chromium driven over --remote-debugging-pipe: JSON messages ended by a zero byte
    on file descriptors 3 (to it) and 4 (from it)."""

    def __init__(self, ratio):
        self.profile = tempfile.mkdtemp(prefix="caldovan-bench-")
        to_child, self._out = os.pipe()
        self._in, from_child = os.pipe()

        def descriptors():
            # Moved out of the way first, so that neither lands on the other's number.
            a, b = os.dup(to_child) + 10, os.dup(from_child) + 10
            os.dup2(to_child, a)
            os.dup2(from_child, b)
            os.dup2(a, 3)
            os.dup2(b, 4)

        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if not chromium:
            raise SystemExit("page_bench: Chromium not found (Debian package chromium)")
        args = [chromium, "--headless", "--disable-gpu", "--remote-debugging-pipe",
                f"--window-size={WIDTH},{HEIGHT}", "--no-first-run", "--disable-quic",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", f"--user-data-dir={self.profile}"]
        if os.getuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses root otherwise
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=descriptors, pass_fds=(3, 4), close_fds=True)
        os.close(to_child)
        os.close(from_child)
        self._buffer = b""
        self._next = 0
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next((t for t in targets if t["type"] == "page"), None)
        target = page["targetId"] if page else self.call("Target.createTarget",
                                                          url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=WIDTH,
                  height=HEIGHT, deviceScaleFactor=ratio, mobile=False)

    def call(self, method, session=False, **params):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self._out, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self._buffer:
                chunk = os.read(self._in, 1 << 16)
                if not chunk:
                    raise RuntimeError("Chromium closed its pipe")
                self._buffer += chunk
            text, self._buffer = self._buffer.split(b"\0", 1)
            reply = json.loads(text)
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True, awaitPromise=True)
        return result["result"].get("value")

    def open(self, url):
        self.call("Page.navigate", session=True, url=url)
        end = time.monotonic() + 20
        while self.evaluate("document.readyState") != "complete":
            if time.monotonic() > end:
                raise RuntimeError(f"{url} did not load")
            time.sleep(0.05)

    def click(self, control):
        left, top, width, height = control
        x, y = (left + width / 2) / TWIPS_PER_PIXEL, (top + height / 2) / TWIPS_PER_PIXEL
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y,
                      button="left", clickCount=1)

    def processes(self):
        """The browser and every process below it, each with its --type."""
        parents = {}
        for name in os.listdir("/proc"):
            if name.isdigit():
                try:
                    with open(f"/proc/{name}/stat") as f:
                        parents[int(name)] = int(f.read().rsplit(")", 1)[1].split()[1])
                except OSError:
                    pass
        tree = {self.process.pid}
        grown = True
        while grown:
            below = {p for p, parent in parents.items() if parent in tree} - tree
            tree |= below
            grown = bool(below)
        kinds = {}
        for pid in tree:
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    # A process that renames itself leaves its arguments as one string.
                    argv = f.read().replace(b"\0", b" ").split()
            except OSError:
                continue
            kind = next((a[7:].decode() for a in argv if a.startswith(b"--type=")), "browser")
            kinds[pid] = kind
        return kinds

    def close(self):
        try:
            self.call("Browser.close")
            self.process.wait(timeout=10)
        except (RuntimeError, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        os.close(self._in)
        os.close(self._out)
        shutil.rmtree(self.profile, ignore_errors=True)


def processor_seconds(pid):
    try:
        return turning.processor_seconds(pid)
    except (OSError, IndexError):
        return None


def measure(browser, seconds):
    """Percent of one core over `seconds`, in all and by kind of process. A process that starts
    meanwhile counts from its start; one that ends loses its time since the start."""
    before = {p: processor_seconds(p) for p in browser.processes()}
    start = time.monotonic()
    time.sleep(seconds)
    kinds = browser.processes()
    wall = time.monotonic() - start
    by_kind = {}
    for pid, kind in kinds.items():
        now = processor_seconds(pid)
        if now is None:
            continue
        spent = now - (before.get(pid) or 0)
        by_kind[kind] = by_kind.get(kind, 0) + 100 * spent / wall
    return sum(by_kind.values()), by_kind


def run_page(url, ratio, args, moves, activated):
    """A fresh browser on `url`: standing still at load, then for a page that `moves`, turning
    after Go and standing still after Stop."""
    browser = Browser(ratio)
    try:
        browser.open(url)
        end = time.monotonic() + 20
        while not browser.evaluate(activated):
            if time.monotonic() > end:
                raise RuntimeError(f"{url} did not start")
            time.sleep(0.05)
        time.sleep(args.settle)
        figures = {"still": measure(browser, args.still_seconds)}
        if moves:
            browser.click(GO)
            time.sleep(1.0)
            figures["turning"] = measure(browser, args.seconds)
            browser.click(STOP)
            # Chromium itself works on for a while after a page stops animating.
            time.sleep(args.after_stop_wait)
            figures["stopped"] = measure(browser, args.still_seconds)
        return figures
    finally:
        browser.close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def spread(values):
    if not values:
        return "-"
    return f"{statistics.median(values):.1f} ({min(values):.1f}-{max(values):.1f})"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--site", required=True, help="the built page's folder")
    ap.add_argument("--program", help="the desktop program, measured beside the pages")
    ap.add_argument("--ratio", type=int, nargs="+", default=[1, 2])
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=8.0, help="turning, per run")
    ap.add_argument("--still-seconds", type=float, default=5.0, help="standing still, per span")
    ap.add_argument("--settle", type=float, default=2.0, help="after load, before measuring")
    ap.add_argument("--after-stop-wait", type=float, default=3.0)
    ap.add_argument("--only", nargs="+", choices=["page", "still", "moving", "desktop"])
    args = ap.parse_args()

    page_server, page_url = serve(os.path.abspath(args.site))
    bench_server, bench_url = serve(PAGES)
    version = subprocess.run([shutil.which("chromium") or "chromium", "--version"],
                             capture_output=True, text=True).stdout.strip()
    print(version)
    print("load at start:", os.getloadavg(), flush=True)
    # Activated: the page's first frame has filled the membrane's volume caption.
    runs = {
        "page": lambda r: run_page(page_url, r, args, True,
                                   r"/\d/.test(document.querySelector('#client')?.textContent)"),
        "still": lambda r: run_page(bench_url + "still.html", r, args, False, "true"),
        "moving": lambda r: run_page(bench_url + "moving.html", r, args, True, "true"),
    }
    if args.program:
        def desktop(ratio):
            stopped, turned = turning.one_run(args.program, ratio, {}, args.seconds,
                                              args.still_seconds)
            return {"still": (sum(stopped), {"program": stopped[0], "X": stopped[1]}),
                    "turning": (sum(turned), {"program": turned[0], "X": turned[1]})}
        runs["desktop"] = desktop
    chosen = [name for name in runs if not args.only or name in args.only]
    results = {}
    for r in range(args.rounds):
        for ratio in args.ratio:
            for name in chosen:
                figures = runs[name](ratio)
                for span, (total, by_kind) in figures.items():
                    results.setdefault((name, ratio, span), []).append(total)
                    kinds = " ".join(f"{k} {v:.1f}" for k, v in sorted(by_kind.items()))
                    print(f"round {r + 1} ratio {ratio} {name:7} {span:8} {total:5.1f} %  "
                          f"({kinds})", flush=True)
    print("load at end:", os.getloadavg())
    page_server.shutdown()
    bench_server.shutdown()

    print("\nmedian (min-max) over the rounds, % of one core:")
    for name in chosen:
        for span in ("turning", "still", "stopped"):
            row = [spread(results.get((name, ratio, span), [])) for ratio in args.ratio]
            if any(cell != "-" for cell in row):
                cells = "  ".join(f"ratio {ratio}: {cell:18}" for ratio, cell in zip(args.ratio, row))
                print(f"  {name:7} {span:8} {cells}")

    print("\nratios of the medians (target):")
    for label, a, b in (
            ("page turning / moving turning (1.2)", ("page", "turning"), ("moving", "turning")),
            ("page at load / still page (1.5)", ("page", "still"), ("still", "still")),
            ("page after Stop / moving after Stop (1.5)", ("page", "stopped"),
             ("moving", "stopped")),
            ("page turning / desktop turning", ("page", "turning"), ("desktop", "turning"))):
        cells = []
        for ratio in args.ratio:
            x, y = results.get(a[:1] + (ratio,) + a[1:]), results.get(b[:1] + (ratio,) + b[1:])
            value = f"{statistics.median(x) / statistics.median(y):.2f}" if x and y else "-"
            cells.append(f"ratio {ratio}: {value}")
        print(f"  {label:42} " + "  ".join(cells))
    # Each round's own ratio: both runs saw the same minute of the machine.
    print("\npage turning / moving turning, round by round:")
    for ratio in args.ratio:
        pairs = zip(results.get(("page", ratio, "turning"), []),
                    results.get(("moving", ratio, "turning"), []))
        print(f"  ratio {ratio}: " + " ".join(f"{a / b:.2f}" for a, b in pairs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
