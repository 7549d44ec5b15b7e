#!/usr/bin/env python3
"""Processor time of the whole browser showing the page, beside two comparison pages and the
desktop window, in each browser engine.

Each run starts one browser (bench/browsers.py) on one page at one device pixel ratio and sums
user and system time over the browser's whole process tree from /proc, and its X server's where
it has one, as a percentage of one core. Chromium runs headless with software rendering, as the
page tests run it; Firefox ESR headless; WebKitGTK's MiniBrowser under a private Xvfb with the
DMA-BUF renderer off (without it WebKitGTK composites in llvmpipe, which costs any page that
changes every 10 ms two to three cores whatever the page does). Each engine's figures stand
beside its own comparison pages, measured in the same rounds:

  page      the built page: standing still after activation, turning after Go, and after Stop
  before    another build of the page (--before), measured the same way
  still     bench/pages/still.html: the window's size, standing still, a 10 ms timer doing nothing
  moving    bench/pages/moving.html: the same motion the cheapest way, from Go to Stop
  desktop   the desktop window under Xvfb (bench/turning.py), with its X server

Runs take turns, round after round, so that all of them see the same machine; the load is printed
at the start and at the end.

  bench/page_bench.py --site build/web/site --program build/src/ui/caldovan-engine --rounds 3
  bench/page_bench.py --site build/web/site --before ../main/build/web/site --engine webkit
"""
import argparse
import functools
import http.server
import os
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
import turning  # noqa: E402

WIDTH, HEIGHT = 1219, 532  # the window's client area in pixels
TWIPS_PER_PIXEL = 15.0
GO = (13080, 0, 615, 375)  # left, top, width, height in twips, the same on every page
STOP = (15240, 0, 615, 375)
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")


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


def centre(control):
    left, top, width, height = control
    return (left + width / 2) / TWIPS_PER_PIXEL, (top + height / 2) / TWIPS_PER_PIXEL


def run_page(engine, url, ratio, args, moves, activated):
    """A fresh browser on `url`: standing still at load, then for a page that `moves`, turning
    after Go and standing still after Stop."""
    browser = engine(WIDTH, HEIGHT, ratio)
    try:
        browser.open(url)
        end = time.monotonic() + 30
        while not browser.evaluate(f"return {activated}"):
            if time.monotonic() > end:
                raise RuntimeError(f"{url} did not start in {engine.name}")
            time.sleep(0.05)
        time.sleep(args.settle)
        figures = {"still": measure(browser, args.still_seconds)}
        if moves:
            browser.click(*centre(GO))
            time.sleep(1.0)
            figures["turning"] = measure(browser, args.seconds)
            browser.click(*centre(STOP))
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


def spread(values, digits=1):
    if not values:
        return "-"
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--site", required=True, help="the built page's folder")
    ap.add_argument("--before", help="another build's page folder, measured beside this one")
    ap.add_argument("--program", help="the desktop program, measured beside the pages")
    ap.add_argument("--engine", nargs="+", choices=list(browsers.ENGINES),
                    default=list(browsers.ENGINES))
    ap.add_argument("--ratio", type=int, nargs="+", default=[1, 2])
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=8.0, help="turning, per run")
    ap.add_argument("--still-seconds", type=float, default=5.0, help="standing still, per span")
    ap.add_argument("--settle", type=float, default=2.0, help="after load, before measuring")
    ap.add_argument("--after-stop-wait", type=float, default=3.0)
    ap.add_argument("--only", nargs="+", choices=["page", "before", "still", "moving", "desktop"])
    args = ap.parse_args()

    engines = []
    for name in args.engine:
        engine = browsers.ENGINES[name]
        if engine.found():
            engines.append(engine)
        else:
            print(f"{name}: not installed (Debian package {engine.package}), left out")
    page_server, page_url = serve(os.path.abspath(args.site))
    before_server, before_url = serve(os.path.abspath(args.before or args.site))
    bench_server, bench_url = serve(PAGES)
    for engine in engines:
        browser = engine(WIDTH, HEIGHT, 1)
        try:
            print(browser.version())
        finally:
            browser.close()
    print("load at start:", os.getloadavg(), flush=True)
    # Activated: the page's first frame has filled the membrane's volume caption.
    activated = r"/\d/.test(document.querySelector('#client')?.textContent)"
    runs = {
        "page": lambda e, r: run_page(e, page_url, r, args, True, activated),
        "before": lambda e, r: run_page(e, before_url, r, args, True, activated),
        "still": lambda e, r: run_page(e, bench_url + "still.html", r, args, False, "true"),
        "moving": lambda e, r: run_page(e, bench_url + "moving.html", r, args, True, "true"),
    }
    chosen = [name for name in runs if (not args.only or name in args.only) and
              (name != "before" or args.before)]
    columns = [(e.name, name) for e in engines for name in chosen]
    if args.program and (not args.only or "desktop" in args.only):
        def desktop(_, ratio):
            stopped, turned = turning.one_run(args.program, ratio, {}, args.seconds,
                                              args.still_seconds)
            return {"still": (sum(stopped), {"program": stopped[0], "X": stopped[1]}),
                    "turning": (sum(turned), {"program": turned[0], "X": turned[1]})}
        runs["desktop"] = desktop
        columns.append(("qt", "desktop"))
    by_name = {e.name: e for e in engines}
    results = {}
    for r in range(args.rounds):
        for ratio in args.ratio:
            for engine, name in columns:
                figures = runs[name](by_name.get(engine), ratio)
                for span, (total, by_kind) in figures.items():
                    results.setdefault((engine, name, ratio, span), []).append(total)
                    kinds = " ".join(f"{k} {v:.1f}" for k, v in sorted(by_kind.items()))
                    print(f"round {r + 1} ratio {ratio} {engine:8} {name:7} {span:8} "
                          f"{total:5.1f} %  ({kinds})", flush=True)
    print("load at end:", os.getloadavg())
    for server in (page_server, before_server, bench_server):
        server.shutdown()

    print("\nmedian (min-max) over the rounds, % of one core:")
    for engine, name in columns:
        for span in ("turning", "still", "stopped"):
            row = [spread(results.get((engine, name, ratio, span), [])) for ratio in args.ratio]
            if any(cell != "-" for cell in row):
                cells = "  ".join(f"ratio {ratio}: {cell:18}"
                                  for ratio, cell in zip(args.ratio, row))
                print(f"  {engine:8} {name:7} {span:8} {cells}")

    # Each engine against its own comparison pages, median of the ratios of each round, whose
    # runs saw the same minutes of the machine, with their lowest and highest.
    print("\nratios, median (min-max) of the rounds' own (target):")
    targets = (("page turning / moving turning (1.2)", ("page", "turning"), ("moving", "turning")),
               ("before turning / moving turning", ("before", "turning"), ("moving", "turning")),
               ("page at load / still page (1.5)", ("page", "still"), ("still", "still")),
               ("page after Stop / moving after Stop (1.5)", ("page", "stopped"),
                ("moving", "stopped")))
    for engine in engines:
        for label, a, b in targets:
            cells = []
            for ratio in args.ratio:
                x = results.get((engine.name, a[0], ratio, a[1]), [])
                y = results.get((engine.name, b[0], ratio, b[1]), [])
                pairs = [p / q for p, q in zip(x, y) if q > 0]
                cells.append(f"ratio {ratio}: {spread(pairs, 2) if pairs else '-':18}")
            print(f"  {engine.name:8} {label:42} " + "  ".join(cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
