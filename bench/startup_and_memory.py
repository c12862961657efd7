#!/usr/bin/env python3
# Usage: bench/startup_and_memory.py BUILD_DIR [--runs N]   (BUILD_DIR: a release build with minimal_webview built)
# Installs the client, then compares its start-up to the loaded login page and its memory with bench/minimal_webview.
"""Side by side, on a private Xvfb display with openbox:
  client   the installed Plovex_Quenta, from process start to its trace line of the loaded login page;
           memory once the login page, all six popup pages and the image viewer's page have loaded;
  minimal  minimal_webview on the same file: URL, from process start to its "loaded" line.
Memory is the PSS of the program and all its descendants (the WebKit processes), read from
/proc/<pid>/smaps_rollup. Runs alternate client and minimal after one unreported warm-up pair, each run
with a fresh home, configuration and runtime folder and a pristine copy of the installation."""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from proc_tree import helpers_of, kill_pids, memory_kib, process_state, process_tree, program_name

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAIN_TITLE = "PlovexQuenta"
POPUPS = ("xxhz", "visitor", "tip", "cutmenu", "cutmenutool", "imageviewmenu", "imgview")
TIME_GOAL = 1.1
MEMORY_GOAL = 1.15
TIMEOUT = 60.0
POLL = 0.002  # the polling step bounds the error of every start-up time
# After the last page has loaded, the processes still settle (caches, timers of the pages).
SETTLE = 1.5


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(POLL)
    raise RuntimeError(f"timed out waiting for {what}")


# ---- processes -------------------------------------------------------------------------------------

def memory_of(root, home):
    """(total PSS in KiB, [(name, PSS KiB)]) of root and its descendants, and the PSS in KiB of the
    detached helpers, which the total leaves out."""
    tree = process_tree(root)
    parts = [(program_name(pid), memory_kib(pid)["Pss"]) for pid in tree]
    helpers = sum(memory_kib(pid)["Pss"] for pid in helpers_of(home, set(tree)))
    return sum(kib for _, kib in parts), parts, helpers


def kill_all(process, home):
    # The tree is read before anything dies: an orphan is reparented and no longer found.
    tree = process_tree(process.pid)
    pids = tree + helpers_of(home, set(tree))
    kill_pids(pids)
    # Whatever escaped the walk (forked in between) is still in the session the program was started in.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()
    for pid in pids[1:]:
        wait_until(lambda: process_state(pid) == "Z", 10, f"pid {pid} to end")
    # A helper that was still starting when the others were killed.
    kill_pids(helpers_of(home, set()))


# ---- the desktop and the user environment ---------------------------------------------------------

class Desktop:
    """Xvfb on a display number it picks itself, with openbox as window manager."""

    def __init__(self, root):
        self.root = root
        self.processes = []

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_fd)
        with os.fdopen(read_fd) as display_pipe:
            display = display_pipe.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + display
        env = self.environment(os.path.join(self.root, "wm"))
        self.home = env["HOME"]
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        # A window manager announces itself on the root window; programs started before that are placed
        # differently.
        wait_until(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True).stdout,
            TIMEOUT, "the window manager")
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            process.kill()
            process.wait()
        if hasattr(self, "home"):
            kill_pids(helpers_of(self.home, set()))

    def environment(self, folder, config_template=None):
        """A fresh user: home, configuration (a copy of config_template) and runtime folder in folder."""
        os.makedirs(folder)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        home = os.path.join(folder, "home")
        os.mkdir(home)
        config = os.path.join(folder, "config")
        if config_template:
            shutil.copytree(config_template, config, symlinks=True)
        else:
            os.mkdir(config)
        env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "QUENTA_TRACE", "WAYLAND_DISPLAY", "XDG_CACHE_HOME",
                     "XDG_DATA_HOME", "XDG_STATE_HOME"):
            env.pop(name, None)
        env.update(HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, GDK_BACKEND="x11",
                   NO_AT_BRIDGE="1", DISPLAY=getattr(self, "display", ""))
        return env


# ---- one run of each side -------------------------------------------------------------------------

class Installation:
    """The build installed once; every client run gets the same folder back as it was installed, since
    the client writes its configuration and temporary folders beside itself."""

    def __init__(self, build_dir, root):
        self.prefix = os.path.join(root, "installed")
        self.pristine = os.path.join(root, "installed.pristine")
        self.config = os.path.join(root, "install-user", "config")
        os.makedirs(os.path.join(root, "install-user", "home"))
        env = dict(os.environ, HOME=os.path.join(root, "install-user", "home"), XDG_CONFIG_HOME=self.config)
        subprocess.run([os.path.join(SOURCE_DIR, "scripts", "install"), build_dir, self.prefix], env=env,
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copytree(self.prefix, self.pristine, symlinks=True)
        self.program = os.path.join(self.prefix, "Plovex_Quenta")
        self.login_page = "file://" + os.path.join(self.prefix, "res", "quenta_azb_login.html")

    def restore(self):
        shutil.rmtree(self.prefix)
        shutil.copytree(self.pristine, self.prefix, symlinks=True)


class TraceReader:
    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.pending = b""

    def new_lines(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return []
        self.offset += len(data)
        data = self.pending + data
        *lines, self.pending = data.split(b"\n")
        return [line.decode("utf-8", "replace").split("\t") for line in lines]


def run_client(desktop, installation, folder):
    """(seconds to the loaded login page, seconds to the last popup page, memory, login URL, timeline: every
    trace line with the seconds from the start at which it was seen)."""
    installation.restore()
    env = desktop.environment(folder, installation.config)
    trace = os.path.join(folder, "trace")
    env["QUENTA_TRACE"] = trace
    reader = TraceReader(trace)
    login_at = None
    login_url = None
    popups_at = {}
    timeline = []

    with open(os.path.join(folder, "client.out"), "w") as log:
        start = time.monotonic()
        process = subprocess.Popen([installation.program], env=env, cwd=folder, stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        try:
            def everything_loaded():
                nonlocal login_at, login_url
                now = time.monotonic()
                for line in reader.new_lines():
                    timeline.append((now - start, line))
                    if len(line) < 4 or line[:2] != ["browser", "loaded"]:
                        continue
                    if line[3] == MAIN_TITLE and line[2].startswith(installation.login_page) and login_at is None:
                        login_at, login_url = now, line[2]
                    elif line[3] in POPUPS:
                        popups_at.setdefault(line[3], now)
                if process.poll() is not None:
                    raise RuntimeError(f"the client ended with {process.returncode}; see {log.name}")
                return login_at is not None and len(popups_at) == len(POPUPS)

            wait_until(everything_loaded, TIMEOUT, "the client's login and popup pages")
            time.sleep(SETTLE)
            memory = memory_of(process.pid, env["HOME"])
        finally:
            kill_all(process, env["HOME"])
    return login_at - start, max(popups_at.values()) - start, memory, login_url, timeline


def run_minimal(desktop, program, url, folder):
    """(seconds to the loaded page, memory)."""
    env = desktop.environment(folder)
    start = time.monotonic()
    process = subprocess.Popen([program, url], env=env, cwd=folder, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    os.set_blocking(process.stdout.fileno(), False)
    output = b""
    try:
        def loaded():
            nonlocal output
            now = time.monotonic()
            chunk = process.stdout.read()
            if chunk:
                output += chunk
            if b"loaded\t" in output:
                return now
            if process.poll() is not None:
                raise RuntimeError(f"minimal_webview ended with {process.returncode}")
            return None

        loaded_at = wait_until(loaded, TIMEOUT, "minimal_webview's page")
        time.sleep(SETTLE)
        memory = memory_of(process.pid, env["HOME"])
    finally:
        kill_all(process, env["HOME"])
        process.stdout.close()
    return loaded_at - start, memory


# ---- the report -----------------------------------------------------------------------------------

def mib(kib):
    return kib / 1024


def describe(parts):
    """'name PSS' per process, by name, largest first."""
    by_name = {}
    for name, kib in parts:
        by_name.setdefault(name, []).append(kib)
    return ", ".join(f"{name}{' x' + str(len(v)) if len(v) > 1 else ''} {mib(sum(v)):.0f}"
                     for name, v in sorted(by_name.items(), key=lambda item: -sum(item[1])))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=5, help="measured runs of each side (default 5)")
    parser.add_argument("--timeline", action="store_true",
                        help="also print the trace lines of the first measured client run, with the time each was seen")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    minimal = os.path.join(build_dir, "bench", "minimal_webview")
    if not os.access(minimal, os.X_OK):
        sys.exit(f"{minimal} is missing: build the target minimal_webview (ninja -C {args.build_dir} minimal_webview)")

    if args.runs < 1:
        sys.exit("--runs must be at least 1")

    root = tempfile.mkdtemp(prefix="quenta-bench-")
    client_rows, minimal_rows, timeline = [], [], []
    try:
        installation = Installation(build_dir, root)
        with Desktop(root) as desktop:
            # Run 0 warms the disk cache for both sides and tells the URL the client really loads.
            for run in range(args.runs + 1):
                login, popups, client_memory, url, lines = run_client(desktop, installation,
                                                                      os.path.join(root, f"a{run}"))
                page_load, minimal_memory = run_minimal(desktop, minimal, url, os.path.join(root, f"b{run}"))
                label = "warm-up" if run == 0 else f"run {run}"
                print(f"{label:>8}: client {login * 1000:5.0f} ms (all popups {popups * 1000:5.0f} ms) "
                      f"{mib(client_memory[0]):6.1f} MiB | minimal {page_load * 1000:5.0f} ms "
                      f"{mib(minimal_memory[0]):6.1f} MiB", flush=True)
                if run == 1:
                    timeline = lines
                if run:
                    client_rows.append((login, popups, client_memory))
                    minimal_rows.append((page_load, minimal_memory))
    finally:
        shutil.rmtree(root, ignore_errors=True)

    client_time = statistics.median(row[0] for row in client_rows)
    popups_time = statistics.median(row[1] for row in client_rows)
    minimal_time = statistics.median(row[0] for row in minimal_rows)
    client_pss = statistics.median(row[2][0] for row in client_rows)
    minimal_pss = statistics.median(row[1][0] for row in minimal_rows)
    client_helpers = statistics.median(row[2][2] for row in client_rows)
    minimal_helpers = statistics.median(row[1][2] for row in minimal_rows)
    time_ratio = client_time / minimal_time
    memory_ratio = client_pss / minimal_pss

    def verdict(ratio, goal):
        return "met" if ratio <= goal else "NOT met"

    print()
    print(f"median of {args.runs} runs                 client      minimal   client/minimal  goal")
    print(f"start to login page loaded    {client_time * 1000:7.0f} ms   {minimal_time * 1000:7.0f} ms   "
          f"{time_ratio:6.2f}        <= {TIME_GOAL}  {verdict(time_ratio, TIME_GOAL)}")
    print(f"PSS, program and descendants  {mib(client_pss):7.1f} MiB  {mib(minimal_pss):7.1f} MiB  "
          f"{memory_ratio:6.2f}        <= {MEMORY_GOAL}  {verdict(memory_ratio, MEMORY_GOAL)}")
    print()
    print(f"client: start to all popup pages and the viewer's page loaded: {popups_time * 1000:.0f} ms")
    # The detached helpers are the same for any GTK program on a display without a session bus.
    print(f"not counted above, detached session and accessibility buses: client {mib(client_helpers):.1f} MiB, "
          f"minimal {mib(minimal_helpers):.1f} MiB")
    # Where the memory is, for the run with the median total (which an odd count of runs has).
    if args.runs % 2:
        client_median = sorted(client_rows, key=lambda row: row[2][0])[args.runs // 2]
        minimal_median = sorted(minimal_rows, key=lambda row: row[1][0])[args.runs // 2]
        print(f"PSS by process in MiB, client:  {describe(client_median[2][1])}")
        print(f"PSS by process in MiB, minimal: {describe(minimal_median[1][1])}")
    if args.timeline:
        print()
        print("trace of the first measured client run (ms from the start at which each line was seen):")
        for seconds, line in timeline:
            print(f"{seconds * 1000:7.0f}  {' | '.join(field[:100] for field in line)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
