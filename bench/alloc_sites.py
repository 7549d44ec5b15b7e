"""gdb's Python: counts the heap allocations of the next FRAMES frames by where they come from,
the first function of ours on the stack and the function of Qt's or the library's it called,
and writes them to OUT with the most frequent whole stacks. Set FRAMES and OUT first, stop the
program where counting should begin, source this file, continue, then call report().
See docs/performance.md."""
import collections

import gdb

state = {"frames": 0, "allocations": 0}
sites = collections.Counter()
stacks = collections.Counter()


class FrameCount(gdb.Breakpoint):
    def stop(self):
        state["frames"] += 1
        return state["frames"] >= FRAMES  # noqa: F821 (set by the caller)


class Allocation(gdb.Breakpoint):
    def stop(self):
        state["allocations"] += 1
        names, site = [], None
        frame = gdb.newest_frame()
        while frame is not None and len(names) < 40:
            names.append(frame.name() or "?")
            if site is None and "caldovan::" in names[-1]:
                site = names[-1] + "  ->  " + (names[-2] if len(names) > 1 else "")
            frame = frame.older()
        sites[site or "(no function of ours)"] += 1
        stacks[" <- ".join(names[:14])] += 1
        return False


def report():
    with open(OUT, "w") as out:  # noqa: F821 (set by the caller)
        out.write(f"{state['allocations']} allocations in {state['frames']} frames\n")
        for site, n in sites.most_common():
            out.write(f"{n:6d} {site}\n")
        out.write("\n")
        for stack, n in stacks.most_common(80):
            out.write(f"{n:6d} {stack}\n")


FrameCount("caldovan::Tim_Timer")
for function in ("malloc", "calloc", "realloc"):
    Allocation(function)
