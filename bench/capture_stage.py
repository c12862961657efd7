# The stage of the screenshot benchmarks: a 1920x1080 desktop of the end-to-end harness whose root window
# shows one known colour, and the outside observer (capture_observer) that times every tool's capture from
# its own X connection, the same way for all of them.
import argparse
import os
import subprocess
import sys
import time

from proc_tree import helpers_of, kill_pids

WIDTH, HEIGHT = 1920, 1080
PICTURE = 0xC8A064
# A quarter in from the top left corner: clear of the panel (bottom right) and of what a tool shows at the
# centre of the screen or beside the pointer.
PROBE = (WIDTH // 4, HEIGHT // 4)
POINTER = (WIDTH * 3 // 4, HEIGHT // 2)
SHOW_TIMEOUT_MS = 5000  # a tool that shows nothing in this time has no capture to measure
HIDE_TIMEOUT_MS = 10000
# After a capture has ended and before the next starts, the tool finishes tidying up, which would otherwise
# load the machine under the next one measured.
SETTLE = 0.5
END_KEY = ("xdotool", "key", "Escape")


def parse_arguments(description, option, default, what):
    """BUILD_DIR and a count of at least 1 given with option (default: default), for a benchmark whose
    docstring is description."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument(option, type=int, default=default, help=f"{what} (default {default})")
    args = parser.parse_args()
    count = getattr(args, option.lstrip("-"))
    if count < 1:
        sys.exit(f"{option} must be at least 1")
    return args.build_dir, count


def darkened(colour):
    """Black at alpha 80/255 over the colour: each channel c becomes (c*175 + 127) / 255."""
    return sum(((colour >> shift & 0xFF) * 175 + 127) // 255 << shift for shift in (0, 8, 16))


class Stage:
    """The desktop with the known picture and the observer; both end with the stage."""

    def __init__(self, harness, build_dir):
        self.harness = harness
        self.observer_program = os.path.join(os.path.abspath(build_dir), "bench", "capture_observer")
        self.desktop = self.observer = self.log = None

    def __enter__(self):
        self.desktop = self.harness.Desktop(WIDTH, HEIGHT).__enter__()
        try:
            # What the start and end commands say (flameshot reports every capture ended) is kept apart.
            self.log = open(os.path.join(self.desktop.root, "observer.out"), "w")
            self.observer = subprocess.Popen([self.observer_program], env=self.desktop.env, stdin=subprocess.PIPE,
                                             stdout=subprocess.PIPE, stderr=self.log, text=True, bufsize=1)
            answer = self.ask(f"paint {PICTURE:06x}")
            if answer != "painted":
                raise RuntimeError(f"the observer could not paint the root window: {answer}")
            self.desktop.run(["xdotool", "mousemove", *map(str, POINTER)])
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.observer:
            # At the end of its input the observer ends the commands it started that still run.
            self.observer.stdin.close()
            try:
                self.observer.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.observer.kill()
                self.observer.wait()
            self.observer.stdout.close()
        if self.log:
            self.log.close()
        home = self.desktop.env["HOME"]
        self.desktop.__exit__(None, None, None)
        kill_pids(helpers_of(home, set()))

    def ask(self, request):
        self.observer.stdin.write(request + "\n")
        self.observer.stdin.flush()
        answer = self.observer.stdout.readline()
        if not answer:
            raise RuntimeError(f"the observer ended with {self.observer.wait()}")
        return answer.strip()

    def start_capture(self, tool):
        """(milliseconds from the tool's start command to its darkened screen, the observer's answer); None
        for the time when the screen did not show it within SHOW_TIMEOUT_MS."""
        x, y = PROBE
        answer = self.ask(f"show {x},{y} {PICTURE:06x} {tool.after} {SHOW_TIMEOUT_MS} {' '.join(tool.press)}")
        words = answer.split()
        if words[0] == "shown":
            return float(words[1]), answer
        if words[0] == "timeout":
            return None, answer
        raise RuntimeError(f"{tool.name}: {answer}")

    def end_capture(self):
        """Escape, then waits until the screen is the bare picture again."""
        x, y = PROBE
        answer = self.ask(f"hide {x},{y} {PICTURE:06x} {HIDE_TIMEOUT_MS} {' '.join(END_KEY)}")
        if not answer.startswith("hidden"):
            raise RuntimeError(f"the capture did not end on Escape: {answer}")
        time.sleep(SETTLE)

    def capture(self, tool):
        """One capture started and ended: start_capture's answer."""
        try:
            return self.start_capture(tool)
        finally:
            self.end_capture()
