#!/usr/bin/env python3
"""Starts the real program where Qt by itself paints its widgets wrongly or crashes: at scale
factors below 1 or not numbers, which the program refuses in one line and draws at 1 instead,
pixel for pixel as at 1; and on an 8-bit screen, where it ends with one line and status 1.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checks import Failure, check  # noqa: E402
from xserver import SKIP, Server, find_window, missing_packages, stop  # noqa: E402

PROGRAMS = ("Xvfb", "xdotool", "import", "compare")
REFUSED = "caldovan-engine: Qt cannot paint the window at the scale factor {}: it uses 1 instead"
# QT_SCALE_FACTOR, and the factor that the program says Qt was asked for.
REFUSED_FACTORS = [("0.5", "0.5, below 1"), ("0.75", "0.75, below 1"), ("0.9", "0.9, below 1"),
                   ("-1", "-1, below 1"), ("nan", "nan")]


def environment(server, runtime, **extra):
    env = dict(server.env, XDG_RUNTIME_DIR=runtime, LC_ALL="C.UTF-8")
    for name in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return dict(env, **extra)


def shot_at(program, server, runtime, png, factor):
    """The window at rest after its activation, at QT_SCALE_FACTOR `factor`; what it said."""
    env = environment(server, runtime, QT_SCALE_FACTOR=factor)
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stdout=err, stderr=err)
        try:
            wid = find_window(env, timeout=30, alive=lambda: proc.poll() is None)
            check(wid is not None, f"at {factor} the window opens")
            time.sleep(1.5)  # activation runs its frames
            subprocess.run(["import", "-window", wid, png], env=env, check=True)
        finally:
            stop(proc)
        err.seek(0)
        return err.read().decode().splitlines()


def differing_pixels(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return out.stderr.strip()


def scales(program, workdir):
    runtime = os.path.join(workdir, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    with Server("1600x900x24") as server:
        one = os.path.join(workdir, "scale1.png")
        said = shot_at(program, server, runtime, one, "1")
        check(said == [], f"at 1 the program says nothing ({said})")
        for factor, named in REFUSED_FACTORS:
            png = os.path.join(workdir, f"scale{factor}.png")
            said = shot_at(program, server, runtime, png, factor)
            check(said == [REFUSED.format(named)], f"at {factor} it says it uses 1 ({said})")
            differ = differing_pixels(one, png)
            check(differ == "0", f"at {factor} the window is the one at 1 ({differ} pixels differ)")


def eight_bits(program, workdir):
    runtime = os.path.join(workdir, "runtime")
    with Server("2600x1200x8") as server:
        env = environment(server, runtime)
        done = subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=30)
        lines = done.stderr.splitlines()
        check(done.returncode == 1, f"on 8 bits per pixel the status is 1 ({done.returncode})")
        check(len(lines) == 1 and lines[0].startswith("caldovan-engine: the screen has 8 bits "
                                                      "per pixel, too few"),
              f"and one line says why ({lines})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    args = parser.parse_args()
    missing = missing_packages(PROGRAMS)
    if missing:
        print("skipped: needs the Debian packages", " ".join(missing))
        return SKIP
    os.makedirs(args.out, exist_ok=True)
    try:
        scales(args.program, args.out)
        eight_bits(args.program, args.out)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
