"""An update from this build's version to the next, as a user meets it: the service publishes the
next version's setup file, the installed client offers it, the updater fetches and runs it, and the
next version starts in the same folder with the user's data and settings untouched."""

import http.server
import os
import signal
import subprocess
import threading
import urllib.error
import urllib.request
import unittest

from harness import BUILD_DIR, SOURCE_DIR, TIMEOUT, DesktopTest, Service, wait_until

NEXT_BUILD_DIR = os.environ["QUENTA_NEXT_BUILD_DIR"]
VERSION = os.environ["QUENTA_VERSION"]
NEXT_VERSION = os.environ["QUENTA_NEXT_VERSION"]
UPDATER_TITLE = "PlovexQuenta更新程序"
SETUP_NAME = "quenta-setup"


class HeldBackSetupFiles:
    """A loopback front of the service that passes every request through, but holds back the last
    byte of a setup file until released: the updater's window stays up, on a quiet machine as on a
    busy one, until the test has looked at it."""

    def __init__(self):
        self.upstream = None
        self.holding = threading.Event()
        self.released = threading.Event()
        front = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                try:
                    with urllib.request.urlopen(front.upstream + self.path, timeout=TIMEOUT) as answer:
                        status, body = answer.status, answer.read()
                except urllib.error.HTTPError as error:
                    status, body = error.code, error.read()
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                held = 1 if self.path == f"/setup/{SETUP_NAME}" and status == 200 else 0
                self.wfile.write(body[:len(body) - held])
                self.wfile.flush()
                if held:
                    front.holding.set()
                    front.released.wait(TIMEOUT)
                    self.wfile.write(body[-held:])

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.released.set()
        self.server.shutdown()
        self.server.server_close()


def processes_of(folder):
    """Ids of the running processes whose program file is in folder (replaced files included)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                program = os.readlink(f"/proc/{entry}/exe")
            except OSError:
                continue
            if program.startswith(folder + os.sep):
                found.append(int(entry))
    return found


class Update(DesktopTest):
    def setUp(self):
        super().setUp()
        root = self.desktop.root
        signing_key = os.path.join(root, "signing.key")
        self.public_key = subprocess.run([os.environ["QUENTA_SERVICE_BIN"], "keygen", signing_key], check=True,
                                         capture_output=True, text=True, timeout=TIMEOUT).stdout.strip()
        self.front = HeldBackSetupFiles()
        self.addCleanup(self.front.close)
        # The version check hands out setup addresses on the front.
        self.service = Service(self.desktop, ["--signing-key", signing_key, "--public-web", self.front.address])
        self.addCleanup(self.service.stop)
        self.front.upstream = self.service.web
        # The folder the setup picks by itself, which nothing of the client may take for its own.
        self.folder = os.path.join(self.desktop.env["XDG_DATA_HOME"], "plovex-quenta")
        self.addCleanup(self.end_installed_programs)

    def end_installed_programs(self):
        """Ends what is left running from the installation: the updater, the clients started for it."""
        for pid in processes_of(self.folder):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def package(self, build, name):
        setup_file = os.path.join(self.desktop.root, name)
        subprocess.run([os.path.join(SOURCE_DIR, "scripts", "package"), build, setup_file], check=True,
                       capture_output=True, timeout=300)
        return setup_file

    def publish(self, setup_file, version):
        with open(setup_file, "rb") as f:
            body = f.read()
        request = urllib.request.Request(f"{self.service.web}/dev/publish?version={version}&name={SETUP_NAME}",
                                         data=body, method="POST")
        with urllib.request.urlopen(request, timeout=TIMEOUT) as answer:
            self.assertEqual(answer.status, 200)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def test_the_offered_update_installs_the_next_version_over_the_running_one(self):
        # The deployment's settings come first: the setup keeps them.
        os.makedirs(os.path.join(self.folder, "config"))
        with open(os.path.join(self.folder, "deployment.ini"), "w") as settings:
            settings.write(f"web_server={self.service.web}\nimage_server={self.service.images}\n"
                           f"update_public_key={self.public_key}\n")
        with open(os.path.join(self.folder, "config", "usersinfo.txt"), "w", newline="") as users:
            users.write("1001::0:%E5%BC%A0%E4%BC%9F\r\n")
        subprocess.run([self.package(BUILD_DIR, "setup-this"), "--no-start"], env=self.desktop.env, check=True,
                       capture_output=True, timeout=TIMEOUT)
        kept = {name: self.read(name) for name in ("deployment.ini", os.path.join("config", "usersinfo.txt"))}
        self.publish(self.package(NEXT_BUILD_DIR, "setup-next"), NEXT_VERSION)

        client = self.start(os.path.join(self.folder, "Plovex_Quenta"))
        # The login page offers the update; Enter takes the notice's first choice, 立即更新.
        client.wait_for("http", "POST", f"{self.service.web}/chat/win/v.php?v={VERSION}")
        client.wait_for("browser", "script", f"setInfo('','','2','{VERSION}')", "tip")
        tip = wait_until(lambda: self.desktop.find_window("^tip$"), what="the update notice on the screen")
        self.desktop.run(["xdotool", "windowactivate", "--sync", tip, "key", "Return"])
        self.assertEqual(client.wait_exit(), 0, "the client closes for the update")

        # The updater's window, as the X server has it, while the download runs: 320 x 87 dialog units,
        # its bar moved on.
        wait_until(self.front.holding.is_set, what="the updater's download")
        shown = wait_until(lambda: [line[3] for line in client.trace() if line[:3] == ["window", "show", UPDATER_TITLE]],
                           what="the updater's window")
        self.assertEqual(shown, ["480x131"])  # half units round up
        updater = wait_until(lambda: self.desktop.find_window(f"^{UPDATER_TITLE}$"), what="the updater on the screen")
        self.assertEqual(self.desktop.client_area(updater)[2:], (480, 131))
        wait_until(lambda: any(line[:2] == ["progress", UPDATER_TITLE] and int(line[2]) > 0 for line in client.trace()),
                   what="the bar to move")
        self.desktop.screenshot(os.path.join(BUILD_DIR, "e2e-update-downloading.png"))  # for people
        self.front.released.set()

        # The setup replaces the programs and starts the next version, which says so to the service.
        client.wait_for("http", "POST", f"{self.service.web}/chat/win/v.php?v={NEXT_VERSION}", timeout=TIMEOUT * 3)
        wait_until(lambda: self.desktop.find_window("^PlovexQuenta$"), what="the next version's login window")
        # The updater has ended; what runs from the folder is the new program file, not the replaced one.
        running = wait_until(lambda: len(processes_of(self.folder)) == 1 and processes_of(self.folder),
                             what="the next version's client alone")
        self.assertEqual(os.readlink(f"/proc/{running[0]}/exe"), os.path.join(self.folder, "Plovex_Quenta"))
        client.wait_for("browser", "script", f"initCookieList('1001::0:%E5%BC%A0%E4%BC%9F','0','','','{NEXT_VERSION}','0')",
                        "PlovexQuenta")
        with open(os.path.join(NEXT_BUILD_DIR, "src", "app", "Plovex_Quenta"), "rb") as next_program:
            self.assertEqual(self.read("Plovex_Quenta"), next_program.read())
        for name, content in kept.items():
            self.assertEqual(self.read(name), content, name)


if __name__ == "__main__":
    unittest.main()
