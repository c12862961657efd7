#!/usr/bin/env python3
# Usage: bench/capture_finish.py BUILD_DIR [--runs N]   (BUILD_DIR: a release build of Plovex_Quenta,
# quenta-register and quenta-service) — how long a finished screenshot takes to reach the chat.
"""On a 1920x1080 desktop, the client logged in to its own quenta-service with its main window active:
Alt+Q, a selection of the whole screen, then a double click. Timed: from the second press of the double
click (written to an xdotool that is already running) to the line of the client's trace that says it ran
"ex_sendcutimg" in its main page. That path is the longest a finish takes: the hot key's capture hands the
address over through its file and a message to every instance, and the instance that was active sends it.
The picture's PNG and its upload run on a worker thread and are not part of it.
Median of N runs (9 by default); the goal: at most 50 ms on this machine."""

import contextlib
import os
import statistics
import subprocess
import sys
import time

from capture_stage import HEIGHT, WIDTH, parse_arguments
from harness_loader import load_harness
from idle_and_messages import MAIN_TITLE, TraceReader, log_in

GOAL_MS = 50
TIMEOUT = 30.0


def wait_for(trace, matches, poll=0.001, timeout=TIMEOUT):
    """The moment (time.monotonic) a new line of trace (a TraceReader) matching showed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if any(matches(line) for line in trace.new_lines()):
            return time.monotonic()
        time.sleep(poll)
    raise RuntimeError("the client's trace never said it")


def main():
    build_dir, runs = parse_arguments(__doc__, "--runs", 9, "finishes measured")
    harness = load_harness(build_dir)
    times = []
    with contextlib.ExitStack() as stack:
        desktop = stack.enter_context(harness.Desktop(WIDTH, HEIGHT))
        service = harness.Service(desktop)
        stack.callback(service.stop)
        client = harness.Client(desktop, os.path.join(desktop.install(service=service), "Plovex_Quenta"))
        stack.callback(client.stop)
        print("logging the client in ...", flush=True)
        log_in(harness, desktop, service, client)
        client.wait_for("browser", "loaded")
        window = harness.wait_until(lambda: desktop.find_window(f"^{MAIN_TITLE}$"), what="the main window")
        pointer = subprocess.Popen(["xdotool", "-"], env=desktop.env, stdin=subprocess.PIPE, text=True, bufsize=1)
        stack.callback(pointer.wait)
        stack.callback(pointer.stdin.close)
        trace = TraceReader(client.trace_path)
        trace.new_lines()
        for run in range(runs):
            desktop.run(["xdotool", "windowactivate", "--sync", window])
            time.sleep(0.3)
            trace.new_lines()
            desktop.run(["xdotool", "key", "alt+q"])
            wait_for(trace, lambda line: line[:2] == ["overlay", "shown"])
            desktop.run(["xdotool", "mousemove", "0", "0", "mousedown", "1", "mousemove", str(WIDTH // 2), str(HEIGHT // 2),
                         "mousemove", str(WIDTH), str(HEIGHT), "mouseup", "1"])
            wait_for(trace, lambda line: line[:3] == ["window", "show", "cutmenu"])
            desktop.run(["xdotool", "mousemove", str(WIDTH // 3), str(HEIGHT // 3), "click", "1"])
            pointer.stdin.write("click 1\n")
            pressed = time.monotonic()
            sent = wait_for(trace, lambda line: line[:2] == ["browser", "script"] and line[2].startswith("ex_sendcutimg("))
            times.append((sent - pressed) * 1000)
            print(f"  finish {run + 1}: {times[-1]:.1f} ms", flush=True)
            time.sleep(0.5)  # the upload of this picture is done before the next is timed
    median = statistics.median(times)
    print(f"from the double click to ex_sendcutimg, 1920x1080 whole-screen selection, median of {runs}: "
          f"{median:.1f} ms (min {min(times):.1f}, max {max(times):.1f}); goal <= {GOAL_MS} ms: "
          f"{'met' if median <= GOAL_MS else 'NOT met'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
