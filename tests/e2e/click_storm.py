#!/usr/bin/env python3
"""A storm of random clicks on the real program under its own Xvfb, sent faster than the engine
turns so that they pile up in the waits of one another's frames; then one Stop and one X must
close the window with status 0. With --stack-kib the program runs on a small stack and gets Go
clicks only, which nest as deep as the stack allows.
"""
import argparse
import random
import subprocess
import sys
import tempfile
import time

from drive_window import (CLEAR, CONTROLS, EXIT, GO, OPT_150, OPV_3L, STOP, Failure, Window,
                          skip_if_missing)
from xserver import Server

TARGETS = [GO, GO, GO, STOP, STOP, CLEAR, OPT_150, OPV_3L, CONTROLS["BtPp"], CONTROLS["BtPm"],
           CONTROLS["OpT(0)"], CONTROLS["OpT(3)"], CONTROLS["OpV(0)"], CONTROLS["OpV(3)"]]

def storm(w, clicks, targets, rng):
    """One xdotool process sends every click: thousands arrive within seconds."""
    args = []
    for i in range(clicks):
        left, top, width, height = rng.choice(targets)
        x, y = w.px(left + width / 2, top + height / 2)
        args += ["mousemove", "--window", w.wid, str(x), str(y), "click", "--delay", "0", "1"]
        if i % 5 == 4:
            args += ["sleep", "0.01"]
    try:
        w.xdo(*args)
    except subprocess.CalledProcessError:
        w.proc.poll()
        raise Failure(f"the window went away during the clicks (status {w.proc.returncode})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--clicks", type=int, default=3000)
    parser.add_argument("--stack-kib", type=int, default=0)
    # Fixed, so that a failing run can be run again as it was; "random" for a fresh one.
    parser.add_argument("--seed", default="20261225")
    args = parser.parse_args()
    skip = skip_if_missing("the click storm")
    if skip:
        return skip
    seed = random.randrange(1 << 30) if args.seed == "random" else int(args.seed)
    print(f"storm seed {seed} (again with --seed {seed})")
    rng = random.Random(seed)

    screen = Server("1600x900x24")
    command = [args.program]
    if args.stack_kib:
        command = ["sh", "-c", f'ulimit -s {args.stack_kib} && exec "$0"', args.program]
    w = None
    try:
        w = Window(screen, command, 1, tempfile.mkdtemp())
        targets = [GO] if args.stack_kib else TARGETS
        storm(w, args.clicks, targets, rng)
        # The clicks still queued run their frames first; a sanitizer build takes its time.
        time.sleep(1.0)
        w.click_control(*STOP)
        time.sleep(0.3)
        w.click_control(*EXIT)
        try:
            status = w.proc.wait(timeout=90)
        except subprocess.TimeoutExpired:
            raise Failure("one Stop and one X did not close the window")
        if status != 0:
            raise Failure(f"the program ended with status {status}")
        print(f"ok: {args.clicks} clicks, then one Stop and one X closed the window")
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        if w and w.proc.poll() is None:
            w.proc.kill()
        screen.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
