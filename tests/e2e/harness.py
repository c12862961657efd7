"""End-to-end harness: a virtual desktop (Xvfb, a window manager, a tray host), an installed client,
and the client's QUENTA_TRACE lines, which tests read instead of pixels."""

import fcntl
import glob
import json
import unittest
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

SOURCE_DIR = os.environ["QUENTA_SOURCE_DIR"]
BUILD_DIR = os.environ["QUENTA_BUILD_DIR"]
TIMEOUT = 60  # the sanitizer build starts slowly


def wait_until(predicate, timeout=TIMEOUT, what="condition", fail=True):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    if fail:
        raise AssertionError(f"timed out waiting for {what}")
    return None


class Desktop:
    """Xvfb on a display number it picks itself, with openbox and trayer, and a private user
    environment (home, configuration, runtime folder)."""

    def __init__(self, width=1280, height=800):
        self.width, self.height = width, height

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="quenta-e2e-")
        self.bus = None
        self.processes = []
        self.desktop_log = open(os.path.join(self.root, "desktop.out"), "w")
        try:
            self.start()
        except BaseException:
            self.__exit__(None, None, None)  # nothing of a desktop that did not come up stays
            raise
        return self

    def start(self):
        runtime = os.path.join(self.root, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ)
        self.env.update(
            HOME=os.path.join(self.root, "home"),
            XDG_CONFIG_HOME=os.path.join(self.root, "config"),
            # Where the install step puts the launcher, as it is by default; set, so that the one of
            # whoever runs the tests is never written to.
            XDG_DATA_HOME=os.path.join(self.root, "home", ".local", "share"),
            XDG_RUNTIME_DIR=runtime,
            ASAN_OPTIONS="detect_leaks=0",  # the toolkit keeps process-lifetime allocations
            NO_AT_BRIDGE="1",
            GDK_BACKEND="x11",
        )
        # A session bus of the desktop's own: without one, the toolkit would start one through
        # dbus-launch that outlives the test.
        read_fd, write_fd = os.pipe()
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write_fd}"],
                                    pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as address_pipe:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address_pipe.readline().strip()
        if not self.env["DBUS_SESSION_BUS_ADDRESS"]:
            raise RuntimeError("dbus-daemon did not start")
        os.makedirs(self.env["HOME"])
        self.remove_web_browsers()
        read_fd, write_fd = os.pipe()
        # Without -noreset the server resets whenever its last client leaves, as the first probe of
        # it does before the window manager is in, and a tray host connecting just then finds no
        # display and ends: the desktop has no tray and no icon ever docks.
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.width}x{self.height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_fd)
        with os.fdopen(read_fd) as display_pipe:
            display = display_pipe.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        # The panel first, mapped, then the window manager, which takes it over as it starts: a panel
        # that asks to be mapped while the window manager starts can be left unmapped for good, on a
        # busy machine. What both say is kept beside the build.
        self.processes.append(subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
             # A panel, as on a desktop: the work area ends above it, and so do the corner popups.
             "--SetDockType", "true", "--SetPartialStrut", "true"], env=self.env,
            stdout=self.desktop_log, stderr=subprocess.STDOUT))
        wait_until(lambda: self.run(["xdotool", "search", "--onlyvisible", "--class", "trayer"], check=False).stdout,
                   what="the panel")
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                               stdout=self.desktop_log, stderr=subprocess.STDOUT))
        # Programs start on a complete desktop: the window manager has made room for the panel.
        wait_until(lambda: self.work_area_height() not in (None, self.height), what="the window manager")

    def remove_web_browsers(self):
        """The desktop opens no web address, whatever the machine has installed: the client's own
        windows must stand in. Every program registered for web addresses loses that association
        on this desktop, the way a user removes it."""
        schemes = ("x-scheme-handler/http", "x-scheme-handler/https")
        browsers = set()
        folders = self.env.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"
        for folder in folders.split(":"):
            for entry in glob.glob(os.path.join(folder, "applications", "*.desktop")):
                with open(entry, errors="replace") as f:
                    if any(line.startswith("MimeType=") and any(s in line for s in schemes) for line in f):
                        browsers.add(os.path.basename(entry))
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Removed Associations]\n")
            for scheme in schemes:
                f.write(f"{scheme}={''.join(b + ';' for b in sorted(browsers))}\n")

    def work_area_height(self):
        fields = self.run(["xprop", "-root", "_NET_WORKAREA"], check=False).stdout.split("=")[-1].split(",")
        return int(fields[3]) if len(fields) >= 4 else None

    def keep_log(self, prefix):
        """Copies what the desktop's programs said, and which of them ended early, beside the build."""
        for process in self.processes:
            if process.poll() is not None:
                print(f"{process.args[0]} ended early with {process.returncode}", file=self.desktop_log, flush=True)
        shutil.copy(self.desktop_log.name, os.path.join(BUILD_DIR, f"{prefix}-desktop.out"))

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            process.kill()
            process.wait()
        if self.bus:
            self.bus.kill()
            self.bus.wait()
        self.desktop_log.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, command, check=True):
        return subprocess.run(command, env=self.env, check=check, capture_output=True, text=True, timeout=TIMEOUT)

    def install(self, name="installed", service=None):
        """Installs the build into a folder of this desktop's user, for the given service when there
        is one; returns the program folder."""
        prefix = os.path.join(self.root, name)
        if service:
            os.makedirs(prefix, exist_ok=True)
            with open(os.path.join(prefix, "deployment.ini"), "w") as settings:
                settings.write(f"web_server={service.web}\nimage_server={service.images}\n")
        self.run([os.path.join(SOURCE_DIR, "scripts", "install"), BUILD_DIR, prefix])
        return prefix

    def find_window(self, name_pattern):
        result = self.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern], check=False)
        ids = result.stdout.split()
        return ids[0] if ids else None

    def tray_click(self, client, button, until, icon=0):
        """Clicks the client's tray icon, the icon-th from the right of the tray, with button until
        `until()` holds; the icon docks whenever the tray host is ready."""
        self.tray_hover(client, until, icon, button)

    def tray_hover(self, client, until, icon=0, button=None):
        """Rests the pointer on a client's tray icon, the icon-th from the right (the tray host keeps
        the first docked icon rightmost and adds new ones on its left), and clicks it with button if
        one is given, until `until()` holds."""
        client.wait_for("tray", "embedded")

        def done():
            icons = self.tray_icons()
            if len(icons) <= icon:
                return False
            x, y, width, height = icons[icon]
            # The icon takes clicks only once the pointer has entered it.
            self.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2)])
            time.sleep(0.3)
            if button:
                self.run(["xdotool", "click", str(button)])
            return wait_until(until, timeout=2, what="the pointer's effect", fail=False)

        wait_until(done, what="the tray icon's answer")

    def tray_icons(self):
        """(x, y, width, height) on the screen of each client's icon window docked in the tray host, as
        the X server has them, the rightmost first."""
        trayer = self.run(["xdotool", "search", "--onlyvisible", "--class", "trayer"], check=False).stdout.split()
        if not trayer:
            return []
        icons = []
        for line in self.run(["xwininfo", "-tree", "-id", trayer[0]]).stdout.splitlines():
            if '"Plovex_Quenta"' in line:
                # "... 24x24+0+0  +1255+775": the size, its place in the parent, its place on the screen
                size, *_ = line.split()[-2].split("+")
                _, x, y = line.split()[-1].split("+")
                icons.append((int(x), int(y), *map(int, size.split("x"))))
        return sorted(icons, reverse=True)

    def tray_menu(self, client, item, icon=0):
        """Opens the client's tray menu and chooses the item at 0-based position `item` with the
        keyboard."""
        menus = lambda: sum(1 for line in client.trace() if line[:2] == ["tray", "menu"])
        before = menus()
        self.tray_click(client, 3, lambda: menus() > before, icon)
        # The open menu holds the keyboard: the first Down selects its first item.
        self.run(["xdotool", "key", "--delay", "50", *(["Down"] * (item + 1)), "Return"])

    def geometry(self, window):
        """(x, y, width, height) of a window as the X server has it, not as the client asked."""
        fields = dict(line.split("=", 1) for line in
                      self.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout.split())
        return tuple(int(fields[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def client_area(self, window):
        """(x, y, width, height) of a window's own area on the screen, inside any frame the window
        manager put around it."""
        fields = {}
        for line in self.run(["xwininfo", "-id", window]).stdout.splitlines():
            name, _, value = line.strip().partition(":")
            fields[name] = value.strip()
        return tuple(int(fields[key]) for key in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle, as raw RGB bytes, one byte a channel."""
        return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "rgb:-"],
                              env=self.env, check=True, capture_output=True, timeout=TIMEOUT).stdout

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], check=False)


class Client:
    """One run of the client program with its own trace file."""

    def __init__(self, desktop, program, args=(), name="client"):
        self.desktop = desktop
        self.name = name
        self.trace_path = os.path.join(desktop.root, name + ".trace")
        env = dict(desktop.env, QUENTA_TRACE=self.trace_path)
        self.log = open(os.path.join(desktop.root, name + ".out"), "w")
        self.process = subprocess.Popen([program, *args], env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=desktop.root)

    def trace(self):
        try:
            with open(self.trace_path, encoding="utf-8") as f:
                return [line.rstrip("\n").split("\t") for line in f]
        except FileNotFoundError:
            return []

    def has(self, *fields):
        return any(line[:len(fields)] == list(fields) for line in self.trace())

    def wait_for(self, *fields, timeout=TIMEOUT):
        wait_until(lambda: self.has(*fields), timeout, what=" ".join(fields))

    def wait_exit(self, timeout=TIMEOUT):
        return self.process.wait(timeout=timeout)

    def keep_trace(self, prefix):
        """Copies the trace beside the build, for people looking into a failure."""
        if os.path.exists(self.trace_path):
            shutil.copy(self.trace_path, os.path.join(BUILD_DIR, f"{prefix}-{self.name}.trace"))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Service:
    """The reference service on two free loopback ports, with its demo accounts and development
    addresses, keeping its data in the desktop's folder."""

    def __init__(self, desktop, options=()):
        self.seed = os.path.join(SOURCE_DIR, "service", "seed", "demo_accounts.json")
        with open(self.seed, encoding="utf-8") as seed:
            self.accounts = {entry["account"]: entry for entry in json.load(seed)["accounts"]}
        web_port, image_port = free_port(), free_port()
        self.web = f"http://127.0.0.1:{web_port}"
        self.images = f"http://127.0.0.1:{image_port}"
        data = os.path.join(desktop.root, "service-data")
        os.makedirs(data)
        self.log_path = os.path.join(desktop.root, "service.out")
        self.command = [os.environ["QUENTA_SERVICE_BIN"], "--data", data, "--web", f"127.0.0.1:{web_port}",
                        "--images", f"127.0.0.1:{image_port}", "--seed", self.seed,
                        "--www", os.path.join(SOURCE_DIR, "service", "www"), "--dev", *options]
        self.start()

    def start(self):
        """Starts the service, or starts it again after stop() on the same addresses and data."""
        self.log = open(self.log_path, "a")
        self.process = subprocess.Popen(self.command, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: self.request("GET", "/about/quenta/")[0] == 200, what="the service")

    def request(self, method, path, fields=None):
        """(status, body text); status 0 when the service cannot be reached."""
        data = urllib.parse.urlencode(fields).encode() if fields is not None else None
        try:
            with urllib.request.urlopen(urllib.request.Request(self.web + path, data=data, method=method),
                                        timeout=10) as answer:
                return answer.status, answer.read().decode("utf-8")
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode("utf-8")
        except OSError:
            return 0, ""

    def login(self, account):
        status, body = self.request("POST", "/chat/api/login",
                                    {"account": account, "password": self.accounts[account]["password"]})
        assert status == 200, body
        return json.loads(body)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


class HeldFile:
    """Holds a presence file the way a logged-in client does: an exclusive lock."""

    def __init__(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.file = open(path, "a")
        fcntl.flock(self.file, fcntl.LOCK_EX | fcntl.LOCK_NB)

    def release(self):
        self.file.close()


class DesktopTest(unittest.TestCase):
    """A test on a desktop of its own; the clients it starts are stopped at its end, and what the
    screen showed and what they traced are kept beside the build for people looking into a
    failure."""

    def setUp(self):
        self.desktop = Desktop().__enter__()
        self.clients = []

    def tearDown(self):
        self.desktop.screenshot(os.path.join(BUILD_DIR, f"e2e-{self._testMethodName}.png"))
        for client in self.clients:
            client.keep_trace(f"e2e-{self._testMethodName}")
            client.stop()
        self.desktop.keep_log(f"e2e-{self._testMethodName}")
        self.desktop.__exit__(None, None, None)

    @staticmethod
    def placement(client, title):
        """The last place the client asked for the window titled `title`: (x, y, width, height)."""
        places = [line[3] for line in client.trace() if line[:3] == ["window", "place", title]]
        if not places:
            return None
        origin, size = places[-1].rsplit(",", 1)
        return (*map(int, origin.split(",")), *map(int, size.split("x")))

    def on_screen(self, title):
        """(x, y, width, height) of the shown window titled `title` as the X server has it."""
        window = self.desktop.find_window(f"^{title}$")
        return self.desktop.geometry(window) if window else None

    def assert_placed_as_traced(self, client, title, before_each_look=lambda: None):
        """The shown window titled `title` ends where and as big as the client last placed it: the
        trace says what was asked, the X server what the user sees."""
        def placed():
            before_each_look()
            seen = self.on_screen(title)
            return seen is not None and seen == self.placement(client, title)

        wait_until(placed, fail=False)
        self.assertEqual(self.on_screen(title), self.placement(client, title), f"{title} on the screen")

    def start(self, program, *args, name="client"):
        client = Client(self.desktop, program, args, name)
        self.clients.append(client)
        return client


class ServiceTest(DesktopTest):
    """A desktop test with the reference service running, and a client that logs in to it."""

    def setUp(self):
        super().setUp()
        self.service = Service(self.desktop)
        self.addCleanup(self.service.stop)

    def window(self, name):
        return wait_until(lambda: self.desktop.find_window(name), what=f"window {name}")

    @staticmethod
    def scripts(client, view):
        return [line[2] for line in client.trace() if line[:2] == ["browser", "script"] and line[3] == view]

    def log_in(self, client, account, over_remembered=False):
        """Logs in through the login page as a person would, with the keyboard. Over a remembered
        account the page starts in the password field, below the account it filled in."""
        window = self.window("^PlovexQuenta$")
        client.wait_for("browser", "script")  # the page has its remembered accounts
        to_account = ["key", "shift+Tab", "ctrl+a"] if over_remembered else []
        self.desktop.run(["xdotool", "windowactivate", "--sync", window, *to_account, "type", "--delay", "30", account])
        self.desktop.run(["xdotool", "key", "Tab", "type", "--delay", "30",
                          self.service.accounts[account]["password"]])
        self.desktop.run(["xdotool", "key", "Return"])
        client.wait_for("window", "title", f"PlovexQuenta-{account}")
        # The main page, not the login page before it: what arrives before it has loaded goes nowhere.
        client.wait_for("browser", "loaded", f"{self.service.web}/chat/win/quentawin.html?SS_ID=***")
