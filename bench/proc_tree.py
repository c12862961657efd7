# The processes of a program under measurement, read from /proc: its tree, names, memory, the helpers
# it leaves behind, and ending them. Shared by the benchmarks that start the client.
import os
import signal


def read_stat(path):
    """The fields after the command name of a stat file, or None; the name may hold spaces and
    parentheses, so the fields follow its last ')'."""
    try:
        with open(path, "rb") as f:
            stat = f.read()
    except OSError:
        return None
    return stat[stat.rindex(b")") + 2:].split()


def stat_name(path):
    try:
        with open(path, "rb") as f:
            stat = f.read()
    except OSError:
        return "?"
    return stat[stat.index(b"(") + 1:stat.rindex(b")")].decode(errors="replace")


def process_tree(root):
    """root and all its descendants, parents before children."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = read_stat(f"/proc/{entry}/stat")
            if fields:
                children.setdefault(int(fields[1]), []).append(int(entry))
    tree, queue = [], [root]
    while queue:
        pid = queue.pop(0)
        tree.append(pid)
        queue.extend(sorted(children.get(pid, ())))
    return tree


def program_name(pid):
    """The program's file name (the 15-byte command name cuts "WebKitWebProcess")."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            argv0 = f.read().split(b"\0")[0]
        if argv0:
            return os.path.basename(argv0.decode(errors="replace"))
    except OSError:
        pass
    return stat_name(f"/proc/{pid}/stat")


def memory_kib(pid):
    """{"Pss", "Pss_Anon", "Pss_File", "Pss_Shmem"} of pid in KiB, zeros for a process gone."""
    values = dict.fromkeys(("Pss", "Pss_Anon", "Pss_File", "Pss_Shmem"), 0)
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in values:
                    values[key] = int(rest.split()[0])
    except OSError:
        pass
    return values


def helpers_of(home, exclude):
    """Processes outside exclude that run with HOME=home: what GLib autolaunched for the client (the
    session bus) detaches from it and would outlive it."""
    marker = b"\0HOME=" + os.fsencode(home) + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) not in exclude and int(entry) != os.getpid():
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if marker in b"\0" + f.read():
                        found.append(int(entry))
            except OSError:
                pass
    return found


def kill_pids(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def kill_descendants(pid):
    # The tree is read before anything dies: an orphan is reparented and no longer found.
    kill_pids(process_tree(pid)[1:])


def process_state(pid):
    """The state letter of pid; "Z" for a process that has ended, whether reaped or not."""
    fields = read_stat(f"/proc/{pid}/stat")
    return fields[0].decode() if fields else "Z"
