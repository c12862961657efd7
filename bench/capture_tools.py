# The screenshot tools the capture benchmarks compare, each started on a stage's desktop and ended with it,
# also on failure: the logged-in client, minimal_capture (the limit of the approach) and flameshot (a peer
# from the Debian archive, run as a black box). Each says how its capture is started (press) and what the
# probed pixel reads once its screen shows (after: RRGGBB, or "changed").
import os
import select
import shutil
import subprocess

from capture_stage import PICTURE, darkened
from idle_and_messages import hide_main_window, log_in
from proc_tree import kill_descendants

READY_TIMEOUT = 30.0
HOT_KEY = "alt+q"


class MinimalCapture:
    name = "minimal"
    # The client holds Alt+Q for the whole run and the server gives a chord to one program only; which letter
    # is pressed changes nothing of what a press costs.
    LETTER = "w"
    press = ("xdotool", "key", f"alt+{LETTER}")
    after = f"{darkened(PICTURE):06x}"

    def __init__(self, stage, build_dir):
        self.stage = stage
        self.program = os.path.join(os.path.abspath(build_dir), "bench", "minimal_capture")
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen([self.program, self.LETTER], env=self.stage.desktop.env,
                                        stdout=subprocess.PIPE, text=True)
        try:
            ready, _, _ = select.select([self.process.stdout], [], [], READY_TIMEOUT)
            line = self.process.stdout.readline() if ready else ""
            if line.strip() != "ready":
                raise RuntimeError(f"minimal_capture did not hold its hot key (said {line.strip()!r}, "
                                   f"ended: {self.process.poll()})")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


def install_flameshot():
    """From the Debian archive, the way scripts/deps installs packages, when it is not there yet."""
    if shutil.which("flameshot"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    print("installing flameshot from the Debian archive ...", flush=True)
    subprocess.run([*sudo, "apt-get", "update", "-qq"], env=env, check=True)
    subprocess.run([*sudo, "apt-get", "install", "-y", "-qq", "--no-install-recommends", "flameshot"], env=env,
                   check=True, stdout=subprocess.DEVNULL)


class Flameshot:
    name = "flameshot"
    # It has no hot key of its own on this desktop: its capture starts with this command, which asks the
    # running daemon over the session bus.
    press = ("flameshot", "gui")
    # It dims the screen by a rule of its own: the probed pixel only has to read different.
    after = "changed"

    def __init__(self, stage):
        self.stage = stage
        self.process = None

    def __enter__(self):
        install_flameshot()
        env = self.stage.desktop.env
        settings = os.path.join(env["XDG_CONFIG_HOME"], "flameshot", "flameshot.ini")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w") as f:
            # No update check: the machine reaches no outside address; no greeting at start.
            f.write("[General]\ncheckForUpdates=false\nshowStartupLaunchMessage=false\n")
        self.log = open(os.path.join(self.stage.desktop.root, "flameshot.out"), "w")
        self.process = subprocess.Popen(["flameshot"], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            # A "flameshot gui" that finds no daemon on the bus captures on its own, which is another start.
            self.stage.harness.wait_until(self.on_bus, timeout=READY_TIMEOUT, what="the flameshot daemon")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def on_bus(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"the flameshot daemon ended with {self.process.returncode}")
        answer = self.stage.desktop.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.flameshot.Flameshot"], check=False).stdout
        return answer.split()[-1:] == ["true"]

    def __exit__(self, *exc):
        kill_descendants(self.process.pid)
        self.process.kill()
        self.process.wait()
        self.log.close()


class Client:
    """The installed client against its own quenta-service, logged in through its login page with the main
    window hidden, so that the screen shows the bare picture."""

    name = "client"
    press = ("xdotool", "key", HOT_KEY)
    after = f"{darkened(PICTURE):06x}"

    def __init__(self, stage):
        self.stage = stage
        self.service = self.client = None

    def __enter__(self):
        harness, desktop = self.stage.harness, self.stage.desktop
        try:
            self.service = harness.Service(desktop)
            folder = desktop.install(service=self.service)
            self.client = harness.Client(desktop, os.path.join(folder, "Plovex_Quenta"))
            log_in(harness, desktop, self.service, self.client)
            registered = harness.wait_until(self.hot_key_registration, what="the client's hot key")
            if registered != "ok":
                raise RuntimeError(f"the client could not take {HOT_KEY}: {registered}")
            hide_main_window(harness, desktop)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def hot_key_registration(self):
        """The outcome the client traced of registering its hot key, None before it tried."""
        for line in self.client.trace():
            if line[:2] == ["hotkey", "register"] and line[3:4] == [HOT_KEY]:
                return line[2]
        return None

    @property
    def pid(self):
        return self.client.process.pid

    def __exit__(self, *exc):
        if self.client:
            kill_descendants(self.client.process.pid)
            self.client.stop()
        if self.service:
            self.service.stop()
