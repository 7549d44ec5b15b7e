#!/usr/bin/env python3
"""The real program as a screen reader meets it: its accessible tree and events read over AT-SPI
(python3-pyatspi) on a private D-Bus session, and its buttons pressed through their actions.
On its own Xvfb, or with --wayland on its own weston, where nothing else can press them.

Checks the application's and the window's names, the option buttons as radio buttons in their
frames with their checked state, the live values' names and texts, their updates while the
engine turns (at most two a second for each) and their silence while it stands still, and that
X ends the program with status 0. Exits 77 (a skip) naming the Debian packages that are missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xserver  # noqa: E402
from xserver import SKIP, Server, WINDOW_TITLE  # noqa: E402
import wayland  # noqa: E402
from checks import Failure, check  # noqa: E402

ANNOUNCE_INTERVAL = 0.5  # seconds: each live value at most twice a second
ROLES = {"push button": {"push button", "button"}}  # at-spi2-core 2.56 says "button"
LIVE = {"Fase del ciclo", "Volume della camera membrana"}
OPTIONS = {
    "Temperatura parete calda": ["50°", "100°", "150°", "200°"],
    "Volume camera membrana": ["1 litro", "2 litri", "3 litri", "5 litri"],
    "Tipo di trasmissione": ["Rotativo", "Lineare"],
}


def missing_packages():
    missing = []
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi")
    if shutil.which("dbus-run-session") is None:
        missing.append("dbus-daemon")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi2-core")
    return missing


class Reader:
    """The AT-SPI side: the program's accessible tree and the events it sends."""

    def __init__(self, pid):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi, self.context = pyatspi, GLib.MainContext.default()
        self.events = []  # (seconds, kind, source name, text)
        self.clock = time.monotonic()
        for kind in ("object:text-changed:insert", "object:property-change:accessible-description",
                     "object:state-changed:checked"):
            pyatspi.Registry.registerEventListener(self.on_event, kind)
        self.app = None
        end = time.monotonic() + 30
        while self.app is None and time.monotonic() < end:
            self.pump(0.2)
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == pid:
                    self.app = app
        if self.app is None:
            raise Failure("the program never showed on the accessibility bus")

    def on_event(self, event):
        try:
            name = event.source.name
            text = event.source.queryText().getText(0, -1) if event.type.startswith(
                "object:text-changed") else event.source.description
        except Exception:  # the source went away
            return
        self.events.append((time.monotonic() - self.clock, event.type, name, text))

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not self.context.iteration(False):
                time.sleep(0.005)

    def all(self, root=None):
        root = root or self.app
        for i in range(root.childCount):
            child = root.getChildAtIndex(i)
            if child is None:
                continue
            yield child
            yield from self.all(child)

    def find(self, name, role=None):
        for acc in self.all():
            if acc.name == name and (role is None or acc.getRoleName() in ROLES.get(role, {role})):
                return acc
        raise Failure(f"no accessible object named {name!r}")

    def press(self, name, role="push button"):
        action = self.find(name, role).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, f"{name!r} can be pressed ({names})")
        action.doAction(names.index("Press"))

    def checked(self, acc):
        return acc.getState().contains(self.pyatspi.STATE_CHECKED)

    def updates(self, since=0.0):
        """Each live label's updates after `since`: text insertions, by label name."""
        found = {}
        for t, kind, name, text in self.events:
            if t >= since and kind.startswith("object:text-changed") and name in LIVE:
                found.setdefault(name, []).append((t, text))
        return found


def examine(program, env, screen_note):
    env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
    proc = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL)
    try:
        reader = Reader(proc.pid)
        reader.pump(1.5)  # activation runs its frames
        check(reader.app.name == WINDOW_TITLE, f"the application is named by its title {screen_note}")
        top = reader.app.getChildAtIndex(0)
        check(top.getRoleName() == "frame" and top.name == WINDOW_TITLE,
              f"the top object is a frame with the title ({top.getRoleName()} {top.name!r})")

        for frame, names in OPTIONS.items():
            group = reader.find(frame, "panel")
            for name in names:
                option = reader.find(name, "radio button")
                check(option.parent == group, f"{name!r} is a radio button in {frame!r}")
        chosen = sorted(n for names in OPTIONS.values() for n in names
                        if reader.checked(reader.find(n, "radio button")))
        check(chosen == ["1 litro", "100°"], f"the options chosen at start are checked ({chosen})")
        reader.press("150°", "radio button")
        reader.pump(1.0)
        check(reader.checked(reader.find("150°", "radio button")) and
              not reader.checked(reader.find("100°", "radio button")), "a press checks 150° alone")
        check(any(k == "object:state-changed:checked" and n == "150°"
                  for _, k, n, _ in reader.events), "the check is told as it happens")

        reader.pump(1.5)
        start = time.monotonic() - reader.clock
        reader.press("Go")
        reader.pump(3.0)
        reader.press("Stop")
        turning = reader.updates(start)
        for name in LIVE:
            times = [t for t, _ in turning.get(name, [])]
            gaps = [b - a for a, b in zip(times, times[1:])]
            check(len(times) >= 2, f"{name!r} is told while the engine turns ({len(times)} times)")
            # The gaps are measured where the events arrive; the bus may bunch them a little.
            check(min(gaps) >= ANNOUNCE_INTERVAL * 0.8,
                  f"{name!r} at most twice a second (shortest gap {min(gaps):.3f} s)")
            check(len({text for _, text in turning[name]}) >= 2, f"{name!r} tells new values")
            check(reader.find(name, "label") is not None, f"{name!r} keeps its name")
        chamber = [text for _, text in turning["Volume della camera membrana"]]
        check(all(text.isdigit() for text in chamber), f"the chamber volume is told in cm³ {chamber}")

        reader.pump(1.0)  # the last value goes out within an interval of Stop
        # A reader keeps the description it was last told; the text it asks for.
        for name in LIVE:
            label = reader.find(name, "label")
            value = label.queryText().getText(0, -1)
            check(value != "" and value == label.description,
                  f"{name!r} carries its value {value!r} as its text and its description")
        still = time.monotonic() - reader.clock
        reader.pump(2.0)
        check(reader.updates(still) == {}, "nothing is told while the engine stands still")

        reader.press("Chiudi")
        status = proc.wait(timeout=10)
        check(status == 0, f"X ends the program with status 0 ({status})")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--screen", default="1600x1000x24")
    parser.add_argument("--wayland", action="store_true")
    parser.add_argument("--in-session", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    display = wayland.missing_packages() if args.wayland else xserver.missing_packages()
    missing = missing_packages() + display
    if missing:
        print(f"skipped: the screen-reader test needs {' '.join(missing)} "
              f"(Debian: apt install {' '.join(missing)})")
        return SKIP
    if not args.in_session:
        # A D-Bus session of its own, which starts the accessibility bus when asked, with the bus's
        # socket in a runtime folder of its own: parallel runs would share the user's.
        with tempfile.TemporaryDirectory(prefix="caldovan-reader-") as runtime:
            os.chmod(runtime, 0o700)
            return subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv,
                                   "--in-session"],
                                  env=dict(os.environ, XDG_RUNTIME_DIR=runtime)).returncode
    try:
        if args.wayland:
            with wayland.Compositor(size=args.screen.rsplit("x", 1)[0]) as compositor:
                examine(args.program, compositor.env, "on Wayland")
        else:
            with Server(args.screen) as server:
                examine(args.program, server.env, f"on X11 at {args.screen}")
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
