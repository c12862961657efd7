#!/usr/bin/env python3
# Usage: bench/capture_start.py BUILD_DIR [--runs N]   (BUILD_DIR: a release build of Plovex_Quenta, quenta-register,
# quenta-service, minimal_capture and capture_observer) — how fast the screenshot tool's darkened screen shows.
"""Side by side on one 1920x1080 desktop of the end-to-end harness (Xvfb, session bus, trayer, openbox) whose
root window is one known colour:
  client     the installed client logged in to its own quenta-service, main window hidden: `xdotool key alt+q`;
  minimal    bench/minimal_capture, the limit (shared-memory grab, one override-redirect window):
             `xdotool key alt+w`, since the client holds Alt+Q;
  flameshot  the Debian package (installed on demand) with its daemon running: the command `flameshot gui`;
             it has no hot key of its own on this desktop, so its start is that command.
Each time runs from the start command until bench/capture_observer, from an X connection of its own, sees a
window over the whole screen mapped and a probed pixel of the picture darkened (c -> (c*175 + 127) / 255,
within 1 per channel; for flameshot, which dims by a rule of its own, merely different). Escape then ends the
capture, and the next starts once the screen shows the bare picture again. After one unreported warm-up
round the tools take turns, each round starting with the next tool, so that the machine's load falls on all
alike. A tool that shows nothing within a few seconds is reported so and left out of the later rounds."""

import contextlib
import statistics
import sys

from capture_stage import PICTURE, SHOW_TIMEOUT_MS, Stage, parse_arguments
from capture_tools import Client, Flameshot, MinimalCapture
from harness_loader import load_harness

GOALS = {"minimal": 1.3, "flameshot": 0.25}  # the client's median over each one's


def what_went_wrong(tool, answer):
    """The observer's timeout answer in words."""
    words = answer.split()
    seen = words[words.index("pixel") + 1] if "pixel" in words else "?"
    if "window yes" in answer:
        wanted = "any colour but" if tool.after == "changed" else tool.after + ", not"
        return f"a full-screen window, but the probed pixel read {seen} ({wanted} {PICTURE:06x} wanted)"
    return f"no capture window within {SHOW_TIMEOUT_MS} ms"


def main():
    build_dir, runs = parse_arguments(__doc__, "--runs", 9, "measured captures of each tool")
    harness = load_harness(build_dir, "minimal_capture", "capture_observer")

    times, missing = {}, {}
    with contextlib.ExitStack() as stack:
        stage = stack.enter_context(Stage(harness, build_dir))
        print("logging the client in ...", flush=True)
        # The client first: it takes Alt+Q as it starts.
        tools = [stack.enter_context(Client(stage)), stack.enter_context(MinimalCapture(stage, build_dir)),
                 stack.enter_context(Flameshot(stage))]
        times = {tool.name: [] for tool in tools}
        for run in range(runs + 1):
            cells = []
            present = [tool for tool in tools if tool.name not in missing]
            for turn in range(len(present)):
                tool = present[(run + turn) % len(present)]
                ms, answer = stage.capture(tool)
                if ms is None:
                    missing[tool.name] = what_went_wrong(tool, answer)
                    cells.append(f"{tool.name} -")
                    continue
                if run:
                    times[tool.name].append(ms)
                cells.append(f"{tool.name} {ms:6.1f} ms")
            print(f"{'warm-up' if run == 0 else f'run {run}':>8}: {' | '.join(cells)}", flush=True)

    medians = {name: statistics.median(values) for name, values in times.items() if values and name not in missing}
    print()
    print(f"from the start command to the darkened screen, median of {runs} runs (min .. max), ms:")
    for name, values in times.items():
        if name in missing:
            print(f"  {name}: {missing[name]}")
        else:
            print(f"  {name:<10} {medians[name]:7.1f}   ({min(values):.1f} .. {max(values):.1f})")
    print()
    for other, goal in GOALS.items():
        label = f"client/{other}"
        if "client" in medians and other in medians:
            ratio = medians["client"] / medians[other]
            print(f"  {label:<18} {ratio:6.2f}   goal <= {goal}  {'met' if ratio <= goal else 'NOT met'}")
        else:
            print(f"  {label:<18} -        goal <= {goal}  not measured")
    if "minimal" in medians and "flameshot" in medians:
        print(f"  {'minimal/flameshot':<18} {medians['minimal'] / medians['flameshot']:6.2f}")
    print("(flameshot: from the command `flameshot gui`, as it has no hot key of its own here, to the probed pixel\n"
          " reading different, as it dims by a rule of its own; the others: from the hot key to the pixel darkened)")
    # The client's capture may not exist yet; the two others must always show.
    return 1 if {"minimal", "flameshot"} & missing.keys() else 0


if __name__ == "__main__":
    sys.exit(main())
