#!/usr/bin/env python3
# Usage: bench/capture_memory.py BUILD_DIR [--captures N]   (BUILD_DIR: a release build of Plovex_Quenta,
# quenta-register, quenta-service and capture_observer) — the client's memory around screenshots.
"""On the stage of bench/capture_start.py (a 1920x1080 desktop showing one known colour, the client logged in to
its own quenta-service with its main window hidden), the PSS of the client's own process, from
/proc/PID/smaps_rollup (its WebKit processes are not part of it):
  before   after the login, once the client has settled, before any capture;
  during   the first capture, a moment after bench/capture_observer has seen its darkened screen;
  after 1  once the first capture has ended;
  after N  once N captures (20 by default) have each been started with Alt+Q and ended with Escape, each
           waited for until its window was gone and the picture back.
The goal: PSS after N within 2 MiB of before. Beside PSS, its anonymous and shared part, which other programs
on the machine do not move."""

import contextlib
import sys
import time

from capture_stage import Stage, parse_arguments
from capture_tools import Client
from harness_loader import load_harness
from idle_and_messages import SETTLE, own_kib
from proc_tree import memory_kib

GOAL_KIB = 2048
DURING = 1.0  # seconds the darkened screen has shown before its memory is read


def main():
    build_dir, captures = parse_arguments(__doc__, "--captures", 20, "captures in all")
    harness = load_harness(build_dir, "capture_observer")

    readings = []
    with contextlib.ExitStack() as stack:
        stage = stack.enter_context(Stage(harness, build_dir))
        print("logging the client in ...", flush=True)
        client = stack.enter_context(Client(stage))

        def read(label, settle):
            time.sleep(settle)
            if client.client.process.poll() is not None:
                raise RuntimeError(f"the client ended with {client.client.process.returncode}")
            readings.append((label, memory_kib(client.pid)))

        read("before", SETTLE)
        for capture in range(1, captures + 1):
            try:
                ms, answer = stage.start_capture(client)
                if ms is None:
                    print(f"client: no capture window ({answer})" if capture == 1 else
                          f"capture {capture} did not show: {answer}")
                    return 1
                if capture == 1:
                    read("during", DURING)
            finally:
                stage.end_capture()
            if capture == 1:
                read("after 1", SETTLE)
        read(f"after {captures}", SETTLE)

    print()
    print("the client's own process, MiB       PSS   anon+shared")
    for label, memory in readings:
        print(f"  {label:<30} {memory['Pss'] / 1024:7.1f}   {own_kib(memory) / 1024:7.1f}")
    before, after = readings[0][1], readings[-1][1]
    change = after["Pss"] - before["Pss"]
    print(f"PSS after {captures} captures - before: {change / 1024:+.1f} MiB (anon+shared "
          f"{(own_kib(after) - own_kib(before)) / 1024:+.1f}); goal: within {GOAL_KIB / 1024:.0f} MiB: "
          f"{'met' if abs(change) <= GOAL_KIB else 'NOT met'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
