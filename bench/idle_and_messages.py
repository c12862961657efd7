#!/usr/bin/env python3
# Usage: bench/idle_and_messages.py BUILD_DIR [--idle-seconds S] [--warm-up S] [--messages N] [--keep-trace FILE]
# (BUILD_DIR: a release build of Plovex_Quenta, quenta-register, quenta-service) — idle CPU and memory under messages.
"""On a private desktop of the end-to-end harness (Xvfb, openbox, trayer) and a private quenta-service,
the installed client logs in as 1001 through its login page, then:
  idle CPU   utime+stime of the client and all its descendants (the WebKit processes) over the idle
             period, as a share of one core: first with the main window shown as the login leaves it,
             then with the window hidden; per process and the busiest threads;
  memory     PSS (smaps_rollup) of the client and its descendants once it has received 10, 100, half and all
             messages, sent by 1002 through the service API with the window hidden, each taken after a
             short settling pause; before them, a warm-up at rest with the window hidden prints the
             memory every minute, which should stay flat as well.
The client keeps at most 100 received messages, so memory past 100 messages should stay flat; the
growth over the idle periods, with no message at all, tells what the polling alone adds.
Detached helpers started for the run (the autolaunched session bus) are reported apart and killed."""

import argparse
import bisect
import json
import os
import shutil
import sys
import time

from harness_loader import load_harness
from proc_tree import (helpers_of, kill_descendants, kill_pids, memory_kib, process_tree, program_name, read_stat,
                       stat_name)

ACCOUNT = "1001"
SENDER = "1002"
MAIN_TITLE = f"PlovexQuenta-{ACCOUNT}"
CPU_GOAL = 0.015  # of one core
SETTLE = 10.0  # seconds after login or a delivery before measuring: the pages finish loading and collect garbage
SAMPLE_PERIOD = 1.0  # the CPU walk of the tree: a process that ends loses at most this much of its time
WINDOW = 100  # received messages the client keeps
# Allowed growth of the anon+shared part of PSS past the window: the pages' script heaps and malloc arenas
# move by about this much between two idle moments.
NOISE_KIB = 1024
# Allowed growth at rest over the second half of the warm-up (run it for an hour to soak).
REST_GROWTH_KIB = 1024
STALL = 90.0  # seconds without a delivered message before giving up
TICKS = os.sysconf("SC_CLK_TCK")


# ---- /proc -----------------------------------------------------------------------------------------

def cpu_ticks(fields):
    return int(fields[11]) + int(fields[12])


def own_kib(memory):
    """The part of PSS that other programs cannot move: anonymous and shared memory, whose pages only
    the client's processes map. The file part (program and library pages) is divided among every
    process on the machine that maps the same files, so another WebKit program starting or ending
    moves it by tens of MiB."""
    return memory["Pss_Anon"] + memory["Pss_Shmem"]


# ---- CPU -------------------------------------------------------------------------------------------

class CpuMeter:
    """CPU ticks of a set of processes and their threads, sampled every SAMPLE_PERIOD; a process or thread
    first seen after the start counts from zero, one that ends keeps its last sample. Processes and
    threads are keyed with their start time, so a reused id is another entry."""

    def __init__(self, roots):
        self.roots = roots  # callable -> {pid: group label}
        self.first, self.last, self.names = {}, {}, {}
        self.threads_first, self.threads_last, self.thread_names = {}, {}, {}
        self.started = None

    def sample(self):
        now = time.monotonic()
        for pid, group in self.roots().items():
            fields = read_stat(f"/proc/{pid}/stat")
            if not fields:
                continue
            key = (pid, fields[19])
            self.names.setdefault(key, (group, program_name(pid)))
            self.last[key] = cpu_ticks(fields)
            if self.started is None:
                self.first[key] = self.last[key]
            try:
                tids = os.listdir(f"/proc/{pid}/task")
            except OSError:
                tids = []
            for tid in tids:
                tfields = read_stat(f"/proc/{pid}/task/{tid}/stat")
                if not tfields:
                    continue
                tkey = (key, int(tid), tfields[19])
                self.thread_names.setdefault(tkey, stat_name(f"/proc/{pid}/task/{tid}/stat"))
                self.threads_last[tkey] = cpu_ticks(tfields)
                if self.started is None:
                    self.threads_first[tkey] = self.threads_last[tkey]
        if self.started is None:
            self.started = now
        self.ended = now

    def run(self, seconds):
        self.sample()
        deadline = self.started + seconds
        while time.monotonic() < deadline:
            time.sleep(min(SAMPLE_PERIOD, max(0.0, deadline - time.monotonic())))
            self.sample()
        return self

    def elapsed(self):
        return self.ended - self.started

    def processes(self):
        """[(group, pid, name, seconds of CPU)] in the order first seen."""
        return [(self.names[key][0], key[0], self.names[key][1], (ticks - self.first.get(key, 0)) / TICKS)
                for key, ticks in self.last.items()]

    def threads(self):
        """[(pid, process name, thread name, seconds of CPU)], busiest first."""
        rows = [(key[0], self.names[key][1], self.thread_names[(key, tid, start)],
                 (ticks - self.threads_first.get((key, tid, start), 0)) / TICKS)
                for (key, tid, start), ticks in self.threads_last.items()]
        return sorted(rows, key=lambda row: -row[3])


# ---- the client on the harness's desktop -----------------------------------------------------------

class TraceReader:
    """The client's trace lines as they are appended."""

    def __init__(self, path):
        self.path, self.offset, self.pending = path, 0, b""

    def new_lines(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return []
        self.offset += len(data)
        *lines, self.pending = (self.pending + data).split(b"\n")
        return [line.decode("utf-8", "replace").split("\t") for line in lines]


class Deliveries:
    """What the trace tells of received messages: the last id the client hands to the page's poll
    (it names the newest message it holds), and the message-box calls."""

    def __init__(self, trace_path):
        self.reader = TraceReader(trace_path)
        self.last_id = 0
        self.add_messages = 0
        self.polls = 0
        self.main_shown = 0

    def update(self):
        for line in self.reader.new_lines():
            if line == ["window", "show", MAIN_TITLE]:
                self.main_shown += 1
            if len(line) < 4 or line[:2] != ["browser", "script"]:
                continue
            script, view = line[2], line[3]
            if view == MAIN_TITLE and script.startswith("ex_syncdata('"):
                self.polls += 1
                last = script[len("ex_syncdata('"):].split("'", 1)[0]
                if last.isdigit():
                    self.last_id = max(self.last_id, int(last))
            elif view == "xxhz" and script.startswith("addMessage("):
                self.add_messages += 1
        return self


def log_in(harness, desktop, service, client):
    """Through the login page, with the keyboard, as a person would."""
    window = harness.wait_until(lambda: desktop.find_window("^PlovexQuenta$"), what="the login window")
    client.wait_for("browser", "script")  # the page has its remembered accounts
    desktop.run(["xdotool", "windowactivate", "--sync", window, "type", "--delay", "30", ACCOUNT])
    desktop.run(["xdotool", "key", "Tab", "type", "--delay", "30", service.accounts[ACCOUNT]["password"]])
    desktop.run(["xdotool", "key", "Return"])
    client.wait_for("window", "title", MAIN_TITLE)


def hide_main_window(harness, desktop):
    window = harness.wait_until(lambda: desktop.find_window(f"^{MAIN_TITLE}$"), what="the main window")
    desktop.run(["xdotool", "windowactivate", "--sync", window, "key", "Escape"])
    harness.wait_until(lambda: not desktop.find_window(f"^{MAIN_TITLE}$"), what="the window to hide")


class Sender:
    """The second demo account, logged in through the service API, writing to the client's user."""

    def __init__(self, service):
        self.service = service
        self.session = service.login(SENDER)["sessionId"]
        status, body = service.request("GET", "/chat/api/contacts?SS_ID=" + self.session)
        if status != 200:
            raise RuntimeError(f"contacts: {status} {body}")
        self.to = next(c["memberNumber"] for c in json.loads(body) if c["account"] == ACCOUNT)
        self.ids = []

    def send(self, count):
        for _ in range(count):
            number = len(self.ids) + 1
            text = f"测试消息 {number}：今天下午三点开会，请准时参加。"
            status, body = self.service.request("POST", "/chat/api/send?SS_ID=" + self.session,
                                                {"to": self.to, "text": text})
            if status != 200:
                raise RuntimeError(f"send {number}: {status} {body}")
            self.ids.append(int(json.loads(body)["id"]))


def wait_delivered(client, deliveries, sender, count, progress_every=100):
    """Waits until the client holds message `count` (1-based) of those sent, printing progress."""
    target = sender.ids[count - 1]
    start = last_progress = time.monotonic()
    delivered = reported = bisect.bisect_right(sender.ids, deliveries.update().last_id)
    while delivered < count:
        if client.process.poll() is not None:
            raise RuntimeError(f"the client ended with {client.process.returncode}")
        time.sleep(0.2)
        now = time.monotonic()
        done = bisect.bisect_right(sender.ids, deliveries.update().last_id)
        if done > delivered:
            delivered, last_progress = done, now
        elif now - last_progress > STALL:
            raise RuntimeError(f"no message delivered for {STALL:.0f} s ({delivered}/{count}, waiting for id {target})")
        if delivered // progress_every > reported // progress_every or delivered == count:
            rate = (delivered - reported) / (now - start) if now > start else 0.0
            memory = tree_memory(client.process.pid)
            print(f"  delivered {delivered:5d}/{count}  ({rate:4.2f} per second)  PSS {memory['Pss'] / 1024:6.1f} MiB "
                  f"(anon+shared {own_kib(memory) / 1024:6.1f})", flush=True)
            reported, start = delivered, now


# ---- the report ------------------------------------------------------------------------------------

def verdict(ok):
    return "met" if ok else "NOT met"


def print_cpu(label, meter, polls):
    rows = [row for row in meter.processes() if row[0] == "client"]
    total = sum(row[3] for row in rows)
    share = total / meter.elapsed()
    print(f"\nidle CPU, {label}: {share * 100:.2f}% of one core over {meter.elapsed():.1f} s "
          f"(goal <= {CPU_GOAL * 100:g}%: {verdict(share <= CPU_GOAL)})")
    # At rest the client does little but poll, so the cost of one poll is what the share is made of.
    per_poll = polls and 1000 / polls
    print(f"  polls traced: {polls} ({polls / meter.elapsed():.2f} per second)")
    for group, pid, name, seconds in meter.processes():
        note = f"  {seconds * per_poll:5.2f} ms per poll" if group == "client" else f"   ({group}, not counted)"
        print(f"  {name:<24} pid {pid:<8} {seconds:7.2f} s CPU  {seconds / meter.elapsed() * 100:6.2f}%{note}")
    client_pids = {row[1] for row in rows}
    busy = [row for row in meter.threads() if row[0] in client_pids and row[3] / meter.elapsed() >= 0.001][:8]
    if busy:
        print("  busiest threads of the client's processes:")
        for pid, process, thread, seconds in busy:
            print(f"    {process:<22} pid {pid:<8} {thread:<18} {seconds / meter.elapsed() * 100:6.2f}%")
    return share


def warm_up(client, deliveries, seconds):
    """Idles for SECONDS, printing the client's memory every minute; the curve as [(seconds, anon+shared
    KiB of the whole tree)]."""
    curve = []
    if seconds <= 0:
        return curve
    print(f"warming up, window hidden: {seconds:.0f} s; anon+shared of the client's tree in MiB:", flush=True)
    start = time.monotonic()
    end = start + seconds
    while True:
        left = end - time.monotonic()
        parts = memory_parts(client.process.pid)
        curve.append((time.monotonic() - start, own_kib(tree_total(parts))))
        cells = "  ".join(f"{name} {own_kib(memory) / 1024:.1f}" for name, _, memory in parts)
        print(f"  {left:5.0f} s left, {deliveries.update().polls:6d} polls: {cells}", flush=True)
        if left <= 0:
            return curve
        time.sleep(min(60.0, left))


def rest_growth(curve):
    """Growth of anon+shared over the second half of the rest period, once the pages have settled: a
    client that stays open all day must not keep growing at rest. None when too short to tell."""
    if len(curve) < 3:
        return None
    half = curve[-1][0] / 2
    later = [kib for seconds, kib in curve if seconds >= half]
    return later[-1] - later[0]


def memory_parts(root):
    return [(program_name(pid), pid, memory_kib(pid)) for pid in process_tree(root)]


def tree_memory(root):
    return tree_total(memory_parts(root))


def tree_total(parts):
    total = dict.fromkeys(("Pss", "Pss_Anon", "Pss_File", "Pss_Shmem"), 0)
    for _, _, memory in parts:
        for key in total:
            total[key] += memory[key]
    return total


def difference(after, before):
    return {key: after[key] - before[key] for key in after}


def print_memory(checkpoints, window_at):
    """Per process and in total, PSS and its anonymous and shared part, at each checkpoint."""
    processes = []
    for _, parts, _ in checkpoints:
        for name, pid, _ in parts:
            if (name, pid) not in processes:
                processes.append((name, pid))
    counts = [count for count, _, _ in checkpoints]
    last, window = len(counts) - 1, counts.index(window_at)
    header = "".join(f"{count:>9}" for count in counts)
    print("\nmemory of the client and its descendants in MiB, after N messages received with the window hidden")
    print(f"  {'':<42}{header}  {counts[-1]}-{counts[0]:<5}{counts[-1]}-{counts[window]}")
    polls = [count for _, _, count in checkpoints]
    print(f"  {'polls since the login':<42}{''.join(f'{count:>9}' for count in polls)}  "
          f"{polls[last] - polls[0]:>8}  {polls[last] - polls[window]:>8}")
    for label, measure in (("PSS", lambda m: m["Pss"]), ("anon+shared", own_kib)):
        rows = [(f"{name} {pid}", [measure(next((m for n, p, m in parts if (n, p) == (name, pid)),
                                                 memory_kib(-1))) for _, parts, _ in checkpoints])
                for name, pid in processes]
        rows.append(("total", [sum(measure(m) for _, _, m in parts) for _, parts, _ in checkpoints]))
        for who, values in rows:
            cells = "".join(f"{kib / 1024:9.1f}" for kib in values)
            print(f"  {label:<12}{who:<30}{cells}  {(values[last] - values[0]) / 1024:+8.1f}"
                  f"  {(values[last] - values[window]) / 1024:+8.1f}")


# ---- main ------------------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--idle-seconds", type=float, default=60.0, help="each idle period (default 60)")
    parser.add_argument("--warm-up", type=float, default=300.0,
                        help="seconds at rest, window hidden, before the messages (default 300)")
    parser.add_argument("--messages", type=int, default=1000, help="messages in all (default 1000, more than 100)")
    parser.add_argument("--keep-trace", metavar="FILE", help="copy the client's trace of the run to FILE")
    args = parser.parse_args()
    if args.messages <= WINDOW:
        sys.exit(f"--messages must be more than {WINDOW}")
    harness = load_harness(args.build_dir)

    desktop = harness.Desktop().__enter__()
    service = client = None
    try:
        home = desktop.env["HOME"]
        desktop_pids = {process.pid for process in desktop.processes}
        service = harness.Service(desktop)
        folder = desktop.install(service=service)
        client = harness.Client(desktop, os.path.join(folder, "Plovex_Quenta"))
        deliveries = Deliveries(client.trace_path)

        print(f"logging in as {ACCOUNT} through the login page ...", flush=True)
        log_in(harness, desktop, service, client)
        client.wait_for("browser", "loaded")
        harness.wait_until(lambda: deliveries.update().polls > 0, what="polling")
        time.sleep(SETTLE)

        def watched():
            """The client's tree; apart, the service and the helpers of the run, for comparison."""
            groups = {pid: "client" for pid in process_tree(client.process.pid)}
            groups[service.process.pid] = "service"
            for pid in helpers_of(home, desktop_pids | set(groups)):
                groups[pid] = "helper"
            return groups

        print(f"idle, window shown: {args.idle_seconds:.0f} s ...", flush=True)
        polls_before = deliveries.update().polls
        shown = CpuMeter(watched).run(args.idle_seconds)
        shown_polls = deliveries.update().polls - polls_before

        hide_main_window(harness, desktop)
        time.sleep(SETTLE)
        rest_curve = warm_up(client, deliveries, args.warm_up)
        print(f"idle, window hidden: {args.idle_seconds:.0f} s ...", flush=True)
        polls_before = deliveries.update().polls
        # The memory that polling alone adds, with no message to keep, tells what the messages add; the
        # period after the login and after hiding the window is left out, as the pages free memory then.
        idle_memory_before = tree_memory(client.process.pid)
        hidden = CpuMeter(watched).run(args.idle_seconds)
        hidden_polls = deliveries.update().polls - polls_before
        idle_memory_after, idle_polls = tree_memory(client.process.pid), hidden_polls

        sender = Sender(service)
        shown_before = deliveries.update().main_shown
        # A checkpoint half-way tells a steady growth from a one-off step.
        counts = sorted({10, WINDOW, (WINDOW + args.messages) // 2, args.messages})
        checkpoints = []
        for count in counts:
            print(f"sending messages {len(sender.ids) + 1} to {count} ...", flush=True)
            sender.send(count - len(sender.ids))
            wait_delivered(client, deliveries, sender, count)
            time.sleep(SETTLE)
            checkpoints.append((count, memory_parts(client.process.pid), deliveries.update().polls))
        deliveries.update()
        helpers = sum(memory_kib(pid)["Pss"]
                      for pid in helpers_of(home, desktop_pids | set(process_tree(client.process.pid))))

        shown_share = print_cpu("window shown", shown, shown_polls)
        hidden_share = print_cpu("window hidden", hidden, hidden_polls)
        print_memory(checkpoints, WINDOW)
        idle_growth = own_kib(idle_memory_after) - own_kib(idle_memory_before)
        print(f"  anon+shared over the hidden idle period ({idle_polls} polls, no messages): "
              f"{idle_growth / 1024:+.1f} MiB, {idle_growth / max(idle_polls, 1):+.1f} KiB per poll")
        print(f"  message-box calls (addMessage) traced: {deliveries.add_messages} of {len(sender.ids)} messages; "
              f"main window shown {deliveries.main_shown - shown_before} times meanwhile; "
              f"detached helpers, not counted: PSS {helpers / 1024:.1f} MiB")

        totals = [tree_total(parts) for _, parts, _ in checkpoints]
        first, window, last = totals[0], totals[counts.index(WINDOW)], totals[-1]
        past_window = own_kib(last) - own_kib(window)
        past_window_polls = checkpoints[-1][2] - checkpoints[counts.index(WINDOW)][2]

        def row(label, value, goal="", result=""):
            print(f"{label:<46}{value:<36}{goal:<36}{result}".rstrip())

        def memory_cell(memory, sign=""):
            return f"{memory['Pss'] / 1024:{sign}7.1f} MiB (anon+shared {own_kib(memory) / 1024:{sign}6.1f})"

        print()
        row("summary", "measured", "goal")
        row(f"idle CPU, window shown, {shown.elapsed():.0f} s", f"{shown_share * 100:6.2f}% of one core",
            f"<= {CPU_GOAL * 100:g}%", verdict(shown_share <= CPU_GOAL))
        row(f"idle CPU, window hidden, {hidden.elapsed():.0f} s", f"{hidden_share * 100:6.2f}% of one core",
            f"<= {CPU_GOAL * 100:g}%", verdict(hidden_share <= CPU_GOAL))
        growth_at_rest = rest_growth(rest_curve)
        if growth_at_rest is not None:
            row(f"at rest, last {rest_curve[-1][0] / 2 / 60:.0f} of {rest_curve[-1][0] / 60:.0f} minutes",
                f"{growth_at_rest / 1024:+.1f} MiB anon+shared", f"<= {REST_GROWTH_KIB / 1024:.0f} MiB",
                verdict(growth_at_rest <= REST_GROWTH_KIB))
        row(f"PSS after {counts[0]} messages", memory_cell(first))
        row(f"PSS after {counts[-1]} messages", memory_cell(last))
        row(f"PSS growth {counts[0]} -> {counts[-1]}", memory_cell(difference(last, first), "+"))
        # The client holds at most WINDOW messages: past them, any growth is something else kept.
        row(f"PSS growth {WINDOW} -> {counts[-1]} (past the window)", memory_cell(difference(last, window), "+"),
            f"anon+shared: none (within {NOISE_KIB / 1024:.0f} MiB)", verdict(past_window <= NOISE_KIB))
        row(f"  per poll past the window ({past_window_polls})",
            f"{past_window / max(past_window_polls, 1):+.1f} KiB anon+shared")
        row(f"  per poll, hidden idle, no messages ({idle_polls})",
            f"{idle_growth / max(idle_polls, 1):+.1f} KiB anon+shared")
        print("(anon+shared: the part of PSS that other programs on the machine do not move; the rest, library and\n"
              " program pages, is divided among all processes mapping them, such as other WebKit programs running)")
        return 0
    except Exception:
        for log in ("client.out", "service.out"):
            try:
                with open(os.path.join(desktop.root, log), errors="replace") as f:
                    print(f"---- last lines of {log}:\n" + "".join(f.readlines()[-20:]), file=sys.stderr)
            except OSError:
                pass
        raise
    finally:
        if client and args.keep_trace:
            shutil.copyfile(client.trace_path, args.keep_trace)
        if client:
            kill_descendants(client.process.pid)
            client.stop()
        if service:
            service.stop()
        home = desktop.env["HOME"]
        desktop.__exit__(None, None, None)
        kill_pids(helpers_of(home, set()))


if __name__ == "__main__":
    sys.exit(main())
