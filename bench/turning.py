#!/usr/bin/env python3
"""Processor time of the real program and of its X server, stopped and turning.

Each run starts the program under a private Xvfb, measures it standing still, clicks Go and
measures it turning; both as percentages of one core, user plus system time. The runs of every
scale, every program and every variant (extra environment) take turns, round after round, so that
all of them see the same machine; the load is printed at the start of every round and at the end.

  bench/turning.py --program build/src/ui/caldovan-engine --scale 1 2 --rounds 3 \\
      --variant '' --variant QT_XCB_NO_MITSHM=1
  bench/turning.py --program build/src/ui/caldovan-engine --program ../before/caldovan-engine
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from xserver import Server, find_window  # noqa: E402

TWIPS_PER_PIXEL = 15.0
GO = (13080, 0, 615, 375)  # left, top, width, height in twips
HZ = os.sysconf("SC_CLK_TCK")


def processor_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / HZ  # utime, stime


def percentages(pids, seconds):
    start = [processor_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    end = [processor_seconds(p) for p in pids], time.monotonic()
    wall = end[1] - start[1]
    return [100 * (b - a) / wall for a, b in zip(start[0], end[0])]


def one_run(program, scale, variant, seconds, stopped_seconds):
    # Room for the whole window at either scale.
    screen = f"{1300 * scale}x{700 * scale}x24"
    with Server(screen) as x:
        env = dict(x.env, QT_SCALE_FACTOR=str(scale), LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb")
        env.update(variant)
        p = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL)
        try:
            wid = find_window(x.env, alive=lambda: p.poll() is None)
            if wid is None:
                raise RuntimeError(f"no window (status {p.poll()})")
            time.sleep(1.5)  # activation's frames
            pids = [p.pid, x.process.pid]
            stopped = percentages(pids, stopped_seconds)
            left, top, width, height = GO
            gx = int((left + width / 2) / TWIPS_PER_PIXEL * scale)
            gy = int((top + height / 2) / TWIPS_PER_PIXEL * scale)
            subprocess.run(["xdotool", "mousemove", "--window", wid, str(gx), str(gy),
                            "click", "1"], env=x.env, check=True)
            time.sleep(1.0)
            turning = percentages(pids, seconds)
            return stopped, turning
        finally:
            p.kill()
            p.wait()


def parse_variant(text):
    return dict(item.split("=", 1) for item in text.split() if item)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--program", action="append", required=True,
                    help="the program to start; repeatable, to compare builds in the same rounds")
    ap.add_argument("--scale", type=int, nargs="+", default=[1, 2])
    ap.add_argument("--seconds", type=float, default=10.0, help="turning, per run")
    ap.add_argument("--stopped-seconds", type=float, default=3.0)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--variant", action="append", default=None,
                    help="NAME=VALUE ... added to the environment; '' for none; repeatable")
    args = ap.parse_args()
    variants = args.variant if args.variant is not None else [""]

    results = {}
    for r in range(args.rounds):
        print(f"round {r + 1}, load {os.getloadavg()}", flush=True)
        for scale in args.scale:
            for program in args.program:
                for v in variants:
                    stopped, turning = one_run(program, scale, parse_variant(v), args.seconds,
                                               args.stopped_seconds)
                    results.setdefault((scale, program, v), []).append((stopped, turning))
                    print(f"  scale {scale} {program} [{v or 'as is'}]: turning program "
                          f"{turning[0]:.2f} % X {turning[1]:.2f} % sum {sum(turning):.2f} %; "
                          f"stopped program {stopped[0]:.2f} % X {stopped[1]:.2f} %", flush=True)
    print("load at end:", os.getloadavg())
    print("median (min-max) over the rounds, turning:")
    for (scale, program, v), runs in results.items():
        def spread(values):
            return f"{statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})"
        prog = [t[0] for _, t in runs]
        xs = [t[1] for _, t in runs]
        total = [t[0] + t[1] for _, t in runs]
        print(f"  scale {scale} {program} [{v or 'as is'}]: program {spread(prog)}  "
              f"X {spread(xs)}  sum {spread(total)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
