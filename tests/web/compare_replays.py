#!/usr/bin/env python3
"""Runs the scripted session on two builds of the core and compares their listings line by line.

--exact: every line the same, character for character (the same sine and cosine on both).
--near: integers, flags, captions and drawing kinds the same; a double may differ only in its last
bits, as when the two C libraries round a sine differently. Reports how often that happens.
"""
import argparse
import struct
import subprocess
import sys
import tempfile


def listing(command):
    # Into a file: node writes to a pipe asynchronously and may exit before the end is written.
    with tempfile.TemporaryFile("w+") as out:
        subprocess.run(command, check=True, stdout=out)
        out.seek(0)
        lines = out.read().splitlines()
    if not lines or not lines[-1].startswith("closed=1"):
        raise SystemExit(f"{command[0]}: the session did not end with the window closed")
    return lines


def as_double(token):
    """The double of a "name=<16 hex digits>" token, or None for any other token."""
    _, _, value = token.rpartition("=")
    if len(value) != 16 or not all(c in "0123456789abcdef" for c in value):
        return None
    return struct.unpack(">d", bytes.fromhex(value))[0]


def near(a, b):
    return a == b or abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exact", action="store_true")
    ap.add_argument("--first", nargs="+", required=True)
    ap.add_argument("--second", nargs="+", required=True)
    args = ap.parse_args()
    first, second = listing(args.first), listing(args.second)
    if len(first) != len(second):
        print(f"FAILED: {len(first)} lines against {len(second)}")
        return 1
    passes = sum(1 for line in first if line.startswith("pass "))
    doubles = differing = 0
    frames_differing = set()
    frame = ""
    for number, (a, b) in enumerate(zip(first, second), 1):
        if a.startswith("pass "):
            frame = a.split()[1]
        if a == b:
            doubles += sum(1 for t in a.split() if as_double(t) is not None)
            continue
        if args.exact:
            print(f"FAILED at line {number} (pass {frame}):\n  {a[:400]}\n  {b[:400]}")
            return 1
        ta, tb = a.split(), b.split()
        if len(ta) != len(tb):
            print(f"FAILED at line {number} (pass {frame}): different shape")
            return 1
        for x, y in zip(ta, tb):
            dx, dy = as_double(x), as_double(y)
            if dx is not None and dy is not None:
                doubles += 1
                if x != y:
                    if not near(dx, dy):
                        print(f"FAILED at line {number} (pass {frame}): {x} against {y}")
                        return 1
                    differing += 1
                    frames_differing.add(frame)
            elif x != y:
                print(f"FAILED at line {number} (pass {frame}): {x} against {y}")
                return 1
    if args.exact:
        print(f"ok: {passes} frames, {len(first)} lines, {doubles} doubles, all the same")
    else:
        print(f"ok: {passes} frames; {differing} of {doubles} doubles differ in their last bits, "
              f"in {len(frames_differing)} frames; everything else is the same")
    return 0


if __name__ == "__main__":
    sys.exit(main())
