#!/usr/bin/env python3
"""A private X server for everything that shows the real window: the end-to-end test, the
install check and the screenshot script.

Xvfb picks a free display itself and reports it (-displayfd), so parallel runs, and other X
servers on the machine, never collide.

As a program:
  xserver.py run [--screen WxHxD] -- COMMAND [ARGS...]
      runs COMMAND with DISPLAY set to a fresh server, which ends with it, and
      CALDOVAN_XSERVER_PID to the server's process id (for benchmarks that measure it too);
      exits as COMMAND does
  xserver.py window [--timeout SECONDS] [--alive PID]
      waits on $DISPLAY for the program's window and prints its id; exits 1 when it does not
      come, or when process PID ends first
As a module: Server, find_window, missing_packages, SKIP, WINDOW_TITLE.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

# As the program sets it; the only spelling in the tests and scripts.
WINDOW_TITLE = "Solar Caldovan Engine a Repulsione Magnetica     by Quorvel"

# The exit status that CTest counts as a skip.
SKIP = 77

# The Debian package of each program the tests that show the window run.
PACKAGES = {"Xvfb": "xvfb", "xdotool": "xdotool", "import": "imagemagick",
            "convert": "imagemagick", "compare": "imagemagick"}


def missing_packages(programs=("Xvfb",)):
    """The Debian packages of those of `programs` that are not installed, each once."""
    return sorted({PACKAGES[p] for p in programs if shutil.which(p) is None})


class Server:
    """A running Xvfb; `env` is the environment with its DISPLAY. A context manager."""

    def __init__(self, screen="1600x1000x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            pass_fds=(write_end,))
        os.close(write_end)
        # Written once the server accepts clients.
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.process.wait()
            raise RuntimeError(f"Xvfb did not start (status {self.process.returncode})")
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display)

    def close(self):
        stop(self.process)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def stop(process):
    """Ends a server the tests started: politely, then for good if it does not go."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def find_window(env=None, timeout=10.0, alive=lambda: True):
    """The id of the program's shown window on env's display, or None."""
    end = time.monotonic() + timeout
    while True:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE],
                             env=env, capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        if time.monotonic() > end or not alive():
            return None
        time.sleep(0.05)


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A child that ended but was not waited for yet.
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser("run")
    run.add_argument("--screen", default="1600x1000x24")
    run.add_argument("argv", nargs=argparse.REMAINDER)
    window = commands.add_parser("window")
    window.add_argument("--timeout", type=float, default=30)
    window.add_argument("--alive", type=int, default=None)
    args = parser.parse_args()

    if args.command == "window":
        alive = (lambda: process_alive(args.alive)) if args.alive else (lambda: True)
        wid = find_window(timeout=args.timeout, alive=alive)
        if wid is None:
            return 1
        print(wid)
        return 0

    argv = args.argv[1:] if args.argv[:1] == ["--"] else args.argv
    if not argv:
        parser.error("run needs a command")
    with Server(args.screen) as server:
        env = dict(server.env, CALDOVAN_XSERVER_PID=str(server.process.pid))
        return subprocess.run(argv, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
