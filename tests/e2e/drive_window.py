#!/usr/bin/env python3
"""Drives the real program under its own Xvfb, as a person would, and reads its window back.

Every probed position is computed from the window's layout in twips (15 twips per pixel at
scale 1), never copied from a screenshot. Exits non-zero on the first failed check.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from geometry import load  # noqa: E402
from checks import Failure, check  # noqa: E402
from xserver import SKIP, Server, find_window, missing_packages  # noqa: E402

GEOMETRY = load()
TWIPS_PER_PIXEL = float(GEOMETRY["twipsPerPixel"])
CONTROLS = {name: tuple(place) for name, place in GEOMETRY["controls"].items()}
# The client area in pixels at scale 1.
CLIENT = tuple(round(twips / TWIPS_PER_PIXEL) for twips in GEOMETRY["client"])

# Where the pictures sit in the window, in twips.
FRM_ORIGIN = tuple(GEOMETRY["origins"]["Frm"])  # schematic
PCT_LEFT_TOP = CONTROLS["Pct"][:2]              # PV chart box in the window
PCT_ORIGIN = tuple(GEOMETRY["origins"]["Pct"])  # chart axes' crossing inside the box
CHART = (PCT_LEFT_TOP[0] + PCT_ORIGIN[0], PCT_LEFT_TOP[1] + PCT_ORIGIN[1])

# The colours by role, as the program's palette has them.
PALETTE = {role: tuple(rgb) for role, rgb in GEOMETRY["palette"].items()}
INK, CAL_GREY, CURSOR = PALETTE["ink"], PALETTE["calibrationGrey"], PALETTE["cursor"]
HOT_WALL, COLD_WALL, GUIDE_BARS = PALETTE["hotWall"], PALETTE["coldWall"], PALETTE["guideBars"]
CAL_SQUARE = PALETTE["calibrationSquare"]
HOT_ISOTHERM, COLD_ISOTHERM = PALETTE["hotWallIsotherm"], PALETTE["coldWallIsotherm"]

# What driving the window and reading it back run.
PROGRAMS = ("Xvfb", "xdotool", "import", "convert")

MODEL = GEOMETRY["model"]
KG, TF, VMD = MODEL["kg"], float(MODEL["Tf"]), MODEL["Vmd"]
START = GEOMETRY["start"]["Tc"], GEOMETRY["start"]["Vmm"]  # the operating point at activation
TC = [option["Tc"] for option in GEOMETRY["hotWallOptions"]]
VMM = [option["Vmm"] for option in GEOMETRY["membraneOptions"]]


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


class Window:
    def __init__(self, screen, program, scale, workdir):
        self.screen, self.scale, self.workdir = screen, scale, workdir
        env = dict(screen.env, QT_SCALE_FACTOR=str(scale), LC_ALL="C.UTF-8")
        env.pop("QT_QPA_PLATFORM", None)
        command = program if isinstance(program, list) else [program]
        self.proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL)
        self.wid = find_window(screen.env, alive=lambda: self.proc.poll() is None)
        if self.proc.poll() is not None:
            raise Failure(f"the program ended with status {self.proc.returncode}")
        if not self.wid:
            raise Failure("no window appeared")
        time.sleep(1.0)  # activation runs its frames
        self.shots = 0
        self.dx = 0  # pixels the window's client area is scrolled to the left

    def xdo(self, *args):
        return run("xdotool", *args, env=self.screen.env)

    def exists(self):
        return find_window(self.screen.env, timeout=0) is not None

    def size(self):
        geometry = {}
        for line in self.xdo("getwindowgeometry", "--shell", self.wid).splitlines():
            k, _, v = line.partition("=")
            geometry[k] = int(v)
        return geometry["WIDTH"], geometry["HEIGHT"]

    def px(self, tx, ty):
        return (int(tx / TWIPS_PER_PIXEL * self.scale) - self.dx,
                int(ty / TWIPS_PER_PIXEL * self.scale))

    def scroll_to_right_end(self, client_width):
        """Turns the usual wheel down over the window, which scrolls it to the right end."""
        width, _ = self.size()
        self.xdo("mousemove", "--window", self.wid, str(width // 2), "100",
                 "click", "--repeat", "60", "--delay", "5", "5")
        time.sleep(0.3)
        self.dx = client_width - width

    def click_control(self, left, top, width, height):
        x, y = self.px(left + width / 2, top + height / 2)
        self.xdo("mousemove", "--window", self.wid, str(x), str(y), "click", "1")

    def grab(self):
        self.shots += 1
        png = os.path.join(self.workdir, f"shot{self.shots}.png")
        run("import", "-window", self.wid, png, env=self.screen.env)
        w, h = map(int, run("identify", "-format", "%w %h", png).split())
        raw = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True,
                             capture_output=True).stdout
        return Image(w, h, raw, png)


class Image:
    def __init__(self, w, h, raw, path):
        self.w, self.h, self.raw, self.path = w, h, raw, path

    def at(self, x, y):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return None
        i = 3 * (y * self.w + x)
        return tuple(self.raw[i:i + 3])

    def find(self, colour, x0, y0, x1, y1):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                if self.at(x, y) == colour:
                    return True
        return False

    def near(self, colour, x, y, r):
        return self.find(colour, x - r, y - r, x + r, y + r)

    def region(self, x0, y0, x1, y1):
        return bytes(b for y in range(y0, y1) for b in self.raw[3 * (y * self.w + x0):3 * (y * self.w + x1)])

    def count(self, colour, x0, y0, x1, y1):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.at(x, y) == colour)


def chart_pressure(tc, vc, vf, vd):
    td = (TF + tc) / 2
    n = ((tc * TF) * td) * (-24 * KG)
    s = ((tc * vf) * td + (TF * vc) * td) + (TF * vd) * tc
    return n / s


def calibration(tc, vmm):
    vd = vmm / 2 + VMD / 10
    pmin = chart_pressure(tc, 0, VMD, vd)
    pmax = chart_pressure(tc, VMD, 0, vd)
    c = (vmm / 2 + VMD * 1.1) / 2
    r = (((tc - TF) * VMD) / (2 * tc)) / 2
    return pmin, pmax, (pmin + pmax) / 2, c, r


def chart_point(w, x, y):
    """Pixel of a chart point (twips from the axes' crossing)."""
    return w.px(CHART[0] + x, CHART[1] + y)


# Controls, window twips: left, top, width, height.
GO, STOP, EXIT = CONTROLS["BtGo"], CONTROLS["BtStop"], CONTROLS["btexit"]
OPT_150, TC_150 = CONTROLS["OpT(2)"], TC[2]
OPV_3L, VMM_3L = CONTROLS["OpV(2)"], VMM[2]
OPV_5L, VMM_5L = CONTROLS["OpV(3)"], VMM[3]
CLEAR = CONTROLS["BtClear"]


def initial_probes(w):
    s = w.scale
    width, height = w.size()
    check((width, height) == (CLIENT[0] * s, CLIENT[1] * s),
          f"client area {width} x {height} at scale {s}")
    img = w.grab()
    fy = FRM_ORIGIN[1]
    check(img.at(*w.px(1115, fy + 3000)) == HOT_WALL, "hot wall")
    check(img.at(*w.px(1825, fy + 1100)) == COLD_WALL, "cold wall, upper part")
    check(img.at(*w.px(1825, fy + 5000)) == COLD_WALL, "cold wall, lower part")
    for y in (fy + 2350, fy + 3650):
        colour = img.at(*w.px(1825, y))
        check(colour not in (COLD_WALL, INK), f"cold wall is open at y {y} ({colour})")
    # Rim: radius 1300 to 1310 around the crank centre; at 0 and 90 degrees.
    cx, cy = MODEL["CrankX"], MODEL["CrankY"] + fy
    for x, y in ((cx + 1305, cy), (cx, cy - 1305)):
        check(img.near(GUIDE_BARS, *w.px(x, y), 2 * s), f"flywheel rim at ({x}, {y})")
    check(img.near(INK, *chart_point(w, 1300, 0), s), "volume axis")
    check(img.near(INK, *chart_point(w, 0, -2000), s), "pressure axis")
    _, _, patm, _, _ = calibration(*START)
    check(img.at(*chart_point(w, 250, patm / 20)) == CAL_SQUARE, "calibration square")
    check(img.near(HOT_ISOTHERM, *chart_point(w, 8000, -12 * KG * TC[-1] / 8000), 2 * s),
          f"{TC[-1]} K isotherm")
    check(img.near(COLD_ISOTHERM, *chart_point(w, 7000, -12 * KG * TF / 7000), 2 * s), f"{TF:g} K isotherm")
    # The volume cursor rides on the volume axis between 11 and 12 litres.
    x0, y0 = chart_point(w, 5500 - 100, -30)
    x1, y1 = chart_point(w, 6000 + 100, 30)
    check(img.find(CURSOR, x0, y0, x1, y1), "cursor dot on the volume axis")
    for name, control in (("Go", GO), ("Stop", STOP), ("X", EXIT)):
        check(shows_caption(img, w, control), f"button {name} shows its caption")
    return img


def shows_caption(img, w, control):
    l, t, bw, bh = control
    s = w.scale
    x0, y0 = w.px(l, t)
    x1, y1 = w.px(l + bw, t + bh)
    return any(sum(img.at(x, y) or (255, 255, 255)) < 200 for y in range(y0 + 3 * s, y1 - 3 * s)
               for x in range(x0 + 3 * s, x1 - 3 * s))


def schematic_box(w):
    x0, y0 = w.px(1000, FRM_ORIGIN[1])
    x1, y1 = w.px(6700, FRM_ORIGIN[1] + 6000)
    return x0, y0, x1, y1


def chart_box(w):
    x0, y0 = chart_point(w, 30, -6450)
    x1, y1 = chart_point(w, 8450, -30)
    return x0, y0, x1, y1


def grey_column(img, w, x, top, bottom):
    px, _ = chart_point(w, x, 0)
    _, y0 = chart_point(w, 0, top)
    _, y1 = chart_point(w, 0, bottom)
    hits = sum(1 for y in range(y0, y1) if img.near(CAL_GREY, px, y, 1))
    return hits > (y1 - y0) // 2


def grey_volume_lines(img, w, centre, half_width):
    """Both grey volume lines of a calibration stand at centre -/+ half_width."""
    return all(grey_column(img, w, x, -5800, -200) for x in (centre - half_width, centre + half_width))


def click_and_grab(w, control):
    w.click_control(*control)
    time.sleep(0.5)
    return w.grab()


def close_with_x(w, what):
    w.click_control(*EXIT)
    try:
        status = w.proc.wait(timeout=2)
    except subprocess.TimeoutExpired:
        raise Failure("X did not end the program within two seconds")
    check(status == 0, f"{what} (got {status})")


def scenario(w, send_close):
    initial_probes(w)

    w.click_control(*GO)
    time.sleep(0.5)
    a = w.grab()
    time.sleep(0.5)
    b = w.grab()
    check(a.region(*schematic_box(w)) != b.region(*schematic_box(w)), "the engine turns after Go")
    check(b.count(INK, *chart_box(w)) > a.count(INK, *chart_box(w)), "the PV trace grows")

    w.click_control(*STOP)
    time.sleep(0.3)
    c = w.grab()
    time.sleep(0.3)
    d = w.grab()
    check(c.region(*schematic_box(w)) == d.region(*schematic_box(w)), "Stop halts the engine")

    img = click_and_grab(w, OPT_150)
    pmin, pmax, _, cc, r = calibration(TC_150, START[1])
    check(grey_volume_lines(img, w, cc, r), "\"150°\" draws the grey volume lines")
    check(img.near(CAL_GREY, *chart_point(w, 7000, pmin), 1), "grey line at the lowest pressure")
    check(img.near(CAL_GREY, *chart_point(w, 7000, pmax), 1), "grey line at the highest pressure")

    img = click_and_grab(w, OPV_3L)
    _, _, _, cc3, r3 = calibration(TC_150, VMM_3L)
    check(grey_volume_lines(img, w, cc3, r3), "\"3 litri\" redraws the grey volume lines for 3 litres")
    check(not grey_column(img, w, cc - r, -5800, -200), "the 1-litre lines are gone")

    img = click_and_grab(w, CLEAR)
    check(not grey_column(img, w, cc3 - r3, -5800, -200), "Clear erases the grey lines")

    w.click_control(*GO)
    time.sleep(0.3)
    run(send_close, w.wid, env=w.screen.env)
    time.sleep(0.5)
    check(w.proc.poll() is None and w.exists(), "a close request while turning is refused")
    a = w.grab()
    time.sleep(0.3)
    b = w.grab()
    check(a.region(*schematic_box(w)) != b.region(*schematic_box(w)), "the engine keeps turning")

    w.click_control(*STOP)
    time.sleep(0.3)
    close_with_x(w, "the program exits with status 0 after X")


def small_screen_scenario(w, screen_width, screen_height):
    """A screen narrower than the window: it scrolls, and every button can be reached."""
    width, height = w.size()
    check(width <= screen_width and height <= screen_height,
          f"the window ({width} x {height}) fits the {screen_width} x {screen_height} screen")
    check(height >= CLIENT[1], "the whole height of the client area shows")
    img = click_and_grab(w, OPT_150)
    _, _, _, cc, r = calibration(TC_150, START[1])
    check(grey_volume_lines(img, w, cc, r), "\"150°\" on the left works unscrolled")

    w.scroll_to_right_end(CLIENT[0])
    check(w.dx > 0, f"the client area is {w.dx} pixels wider than the window")
    w.click_control(*GO)
    time.sleep(0.5)
    check(not shows_caption(w.grab(), w, EXIT), "Go, scrolled into view, starts the engine")
    w.click_control(*STOP)
    time.sleep(0.3)
    check(shows_caption(w.grab(), w, EXIT), "Stop, scrolled into view, stops it")
    img = click_and_grab(w, OPV_5L)
    _, _, _, cc5, r5 = calibration(TC_150, VMM_5L)
    check(grey_volume_lines(img, w, cc5, r5), "\"5 litri\", scrolled into view, works")
    close_with_x(w, "X, scrolled into view, ends the program with status 0")


def skip_if_missing(what):
    """Returns SKIP, after saying which Debian packages to install, when a program is missing."""
    missing = missing_packages(PROGRAMS)
    if not missing:
        return None
    print(f"skipped: {what} needs {' '.join(missing)} (Debian: apt install {' '.join(missing)})")
    return SKIP


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--send-close", required=True)
    ap.add_argument("--scale", type=int, default=1)
    ap.add_argument("--out", default=None)
    ap.add_argument("--screen", default=None, help="WIDTHxHEIGHT: a small screen, at scale 1")
    args = ap.parse_args()
    skip = skip_if_missing("driving the window")
    if skip:
        return skip
    workdir = args.out or tempfile.mkdtemp()
    os.makedirs(workdir, exist_ok=True)
    small = tuple(map(int, args.screen.split("x"))) if args.screen else None
    width, height = small or (1300 * args.scale, 600 * args.scale)
    try:
        screen = Server(f"{width}x{height}x24")
    except RuntimeError as e:
        print("FAILED:", e)
        return 1
    w = None
    try:
        w = Window(screen, args.program, args.scale, workdir)
        if small:
            small_screen_scenario(w, *small)
        elif args.scale == 1:
            scenario(w, args.send_close)
        else:
            initial_probes(w)
    except Failure as f:
        print("FAILED:", f, f"(screenshots in {workdir})")
        return 1
    finally:
        if w and w.proc.poll() is None:
            w.proc.kill()
            w.proc.wait()
        screen.close()
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
