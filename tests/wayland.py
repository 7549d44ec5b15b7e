#!/usr/bin/env python3
"""A private Wayland compositor for the tests that show the real window on Wayland: Debian's
weston with its headless backend, on a socket in a runtime folder of its own, so that parallel
runs and a desktop's own compositor never meet.

As a program:
  wayland.py run [--shell SHELL] [--size WxH] -- COMMAND [ARGS...]
      runs COMMAND with WAYLAND_DISPLAY, XDG_RUNTIME_DIR and QT_QPA_PLATFORM=wayland set for a
      fresh weston, which ends with it; exits as COMMAND does, or with 77 (a skip) and a message
      naming the Debian package when weston or Qt's Wayland plugin is missing
As a module: Compositor, missing_packages, SKIP.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

from xserver import stop

SKIP = 77  # the tests' SKIP_RETURN_CODE


def missing_packages():
    """The Debian packages that a Wayland run needs and that are not installed."""
    missing = []
    if shutil.which("weston") is None:
        missing.append("weston")
    dirs = os.environ.get("QT_PLUGIN_PATH", "").split(":") + glob.glob("/usr/lib/*/qt6/plugins")
    if not any(glob.glob(os.path.join(d, "platforms", "libqwayland*.so")) for d in dirs if d):
        missing.append("qt6-wayland")
    return missing


class Compositor:
    """A running headless weston; `env` is the environment of its clients. A context manager."""

    def __init__(self, shell="desktop-shell.so", size="1600x1000"):
        width, height = size.split("x")
        self.runtime = tempfile.mkdtemp(prefix="caldovan-wayland-")
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-test"
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DISPLAY", None)
        self.log = os.path.join(self.runtime, "weston.log")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={self.socket}",
             f"--shell={shell}", f"--width={width}", f"--height={height}", "--no-config",
             "--idle-time=0", f"--log={self.log}"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        path = os.path.join(self.runtime, self.socket)
        end = time.monotonic() + 20
        while not os.path.exists(path):
            if self.process.poll() is not None or time.monotonic() > end:
                self.close()
                raise RuntimeError(f"weston did not start:\n{self.log_text()}")
            time.sleep(0.05)
        self.env = dict(env, WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland")

    def log_text(self):
        try:
            with open(self.log) as f:
                return f.read()
        except OSError:
            return ""

    def close(self):
        stop(self.process)
        shutil.rmtree(self.runtime, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser("run")
    run.add_argument("--shell", default="desktop-shell.so")
    run.add_argument("--size", default="1600x1000")
    run.add_argument("argv", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    argv = args.argv[1:] if args.argv[:1] == ["--"] else args.argv
    if not argv:
        parser.error("run needs a command")
    missing = missing_packages()
    if missing:
        print(f"skipped: no Wayland run without {' and '.join(missing)} "
              f"(Debian: apt install {' '.join(missing)})")
        return SKIP
    with Compositor(args.shell, args.size) as compositor:
        status = subprocess.run(argv, env=compositor.env).returncode
        if status != 0:
            print(f"weston's log:\n{compositor.log_text()}")
        return status


if __name__ == "__main__":
    sys.exit(main())
