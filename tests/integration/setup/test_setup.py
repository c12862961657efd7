"""The setup file made by scripts/package, run as a user would, in a home and XDG folders of the test's
own: what it installs, what it keeps and replaces, and that a damaged one installs nothing."""

import filecmp
import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE_DIR = os.environ["QUENTA_SOURCE_DIR"]
BUILD_DIR = os.environ["QUENTA_BUILD_DIR"]
TIMEOUT = 120  # the sanitizer build's programs make a large archive
STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
ICON_SIZES = ("16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256")


def package(out):
    subprocess.run([os.path.join(SOURCE_DIR, "scripts", "package"), BUILD_DIR, out], check=True,
                   capture_output=True, timeout=TIMEOUT)


class SetupFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.packages = tempfile.mkdtemp(prefix="quenta-setup-")
        cls.setup_file = os.path.join(cls.packages, "quenta-setup")
        package(cls.setup_file)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.packages)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quenta-setup-user-")
        self.addCleanup(shutil.rmtree, self.root)
        self.data_home = os.path.join(self.root, "data")
        self.default_folder = os.path.join(self.data_home, "plovex-quenta")
        self.env = dict(os.environ, HOME=os.path.join(self.root, "home"), XDG_DATA_HOME=self.data_home,
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"), ASAN_OPTIONS="detect_leaks=0")
        os.makedirs(self.env["HOME"])

    def run_setup(self, *args, setup_file=None, check=True):
        return subprocess.run([setup_file or self.setup_file, "--no-start", *args], env=self.env, cwd=self.root,
                              check=check, capture_output=True, text=True, timeout=TIMEOUT)

    def recorded_program(self):
        """The installation record the client checks at start, as the registry stand-in holds it."""
        shown = subprocess.run([os.path.join(BUILD_DIR, "src", "app", "quenta-register"), "--show"], env=self.env,
                               capture_output=True, text=True, timeout=TIMEOUT)
        return shown.stdout.strip() if shown.returncode == 0 else None

    def test_a_fresh_install_puts_the_client_in_the_users_folder_and_menu(self):
        self.run_setup()
        folder = self.default_folder
        for program, built in (("Plovex_Quenta", "src/app/Plovex_Quenta"), ("update", "src/updater/update")):
            self.assertTrue(filecmp.cmp(os.path.join(folder, program), os.path.join(BUILD_DIR, built), shallow=False),
                            program)
            self.assertTrue(os.access(os.path.join(folder, program), os.X_OK), program)
        self.assertTrue(filecmp.cmp(os.path.join(folder, "res", "quenta_azb_login.html"),
                                    os.path.join(SOURCE_DIR, "res", "quenta_azb_login.html"), shallow=False))
        self.assertFalse(os.path.exists(os.path.join(folder, "service")), "the service is not the client's")
        self.assertFalse(os.path.exists(os.path.join(folder, "quenta-register")), "the install step's tool stays out")
        self.assertTrue(filecmp.cmp(os.path.join(folder, "deployment.ini"),
                                    os.path.join(SOURCE_DIR, "scripts", "setup", "deployment.ini"), shallow=False))
        self.assertEqual(self.recorded_program(), os.path.join(folder, "Plovex_Quenta"))

        launcher = os.path.join(self.data_home, "applications", "Plovex_Quenta.desktop")
        validation = subprocess.run(["desktop-file-validate", launcher], capture_output=True, text=True)
        self.assertEqual((validation.returncode, validation.stdout), (0, ""))
        with open(launcher) as entry:
            lines = entry.read().splitlines()
        self.assertIn(f'Exec="{folder}/Plovex_Quenta"', lines)
        self.assertIn("Icon=Plovex_Quenta", lines)
        for size in ICON_SIZES:
            icon = os.path.join(self.data_home, "icons", "hicolor", size, "apps", "Plovex_Quenta.png")
            identified = subprocess.run(["identify", "-format", "%wx%h", icon], capture_output=True, text=True)
            self.assertEqual(identified.stdout, size, icon)

    def test_a_folder_with_quotes_and_dollars_still_launches_from_the_menu(self):
        folder = os.path.join(self.root, 'my "chat" $HOME 100%\\x')
        self.run_setup("--folder", folder)
        launcher = os.path.join(self.data_home, "applications", "Plovex_Quenta.desktop")
        self.assertEqual(subprocess.run(["desktop-file-validate", launcher], capture_output=True).returncode, 0)
        # What a desktop runs: the Exec= value read as a string, then as one quoted argument.
        with open(launcher) as entry:
            exec_line = next(line for line in entry.read().splitlines() if line.startswith("Exec="))
        value = re.sub(r"\\(.)", lambda m: STRING_ESCAPES[m.group(1)], exec_line[len("Exec="):])
        self.assertEqual(value[0] + value[-1], '""')
        argument = re.sub(r"\\(.)", r"\1", value[1:-1]).replace("%%", "%")
        self.assertEqual(argument, os.path.join(folder, "Plovex_Quenta"))
        self.assertEqual(self.recorded_program(), os.path.join(folder, "Plovex_Quenta"))

    def test_an_update_replaces_the_programs_and_keeps_the_settings_and_the_users_data(self):
        folder = os.path.join(self.root, "chosen")
        self.run_setup("--folder", folder)
        # What the client and the deployment's administrator wrote since.
        kept = {
            "deployment.ini": "web_server=https://chat.example\nupdate_public_key=00ff\n",
            "config.ini": "[debug]\nindebug=0\n",
            "config/usersinfo.txt": "1001::0:%E5%BC%A0\r\n",
            "log/log.txt": "a line\n",
            "temp/msg/uico_5.ico": "icon",
            "setUp/quenta-setup": "the setup that ran",
            "user/7/user_7.txt": "",
        }
        for name, content in kept.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "w", newline="") as f:
                f.write(content)
        # An older version's program, and what it had that this version has not: a page, an icon size.
        program = os.path.join(folder, "Plovex_Quenta")
        with open(program, "wb") as f:
            f.write(b"older program")
        retired = {"program": os.path.join(folder, "res", "retired", "old.html"),
                   "data": os.path.join(self.data_home, "icons", "hicolor", "512x512", "apps", "Plovex_Quenta.png")}
        outside = os.path.join(self.root, "outside.txt")
        for path in (*retired.values(), outside):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        with open(os.path.join(folder, "setup-manifest.txt"), "a") as manifest:
            manifest.write("program\tres/retired/old.html\n"
                           "data\ticons/hicolor/512x512/apps/Plovex_Quenta.png\n"
                           "program\t../outside.txt\n"           # a line that would leave the folder
                           f"program\t{outside}\n"               # an absolute path
                           "elsewhere\toutside.txt\n")          # a base that is not ours

        # No folder given: the recorded installation is the one replaced, as when the updater runs it.
        self.run_setup()
        self.assertFalse(os.path.exists(self.default_folder), "nothing installed beside the recorded one")
        self.assertTrue(filecmp.cmp(program, os.path.join(BUILD_DIR, "src", "app", "Plovex_Quenta"), shallow=False))
        for name, content in kept.items():
            with open(os.path.join(folder, name), newline="") as f:
                self.assertEqual(f.read(), content, name)
        for base, path in retired.items():
            self.assertFalse(os.path.exists(path), base)
        self.assertFalse(os.path.exists(os.path.join(folder, "res", "retired")), "its emptied folder too")
        self.assertTrue(os.path.isdir(os.path.join(self.data_home, "icons", "hicolor", "48x48", "apps")))
        self.assertTrue(os.path.exists(outside), "the manifest only ever names the installation's own files")
        with open(os.path.join(folder, "setup-manifest.txt")) as manifest:
            self.assertNotIn("retired", manifest.read())

    def test_a_damaged_setup_file_installs_nothing(self):
        with open(self.setup_file, "rb") as f:
            whole = f.read()
        cases = {
            "a flipped byte in the archive": whole[:-1000] + bytes([whole[-1000] ^ 0x20]) + whole[-999:],
            "a file cut short": whole[:len(whole) // 2],
        }
        for name, content in cases.items():
            with self.subTest(name):
                damaged = os.path.join(self.root, "damaged")
                with open(damaged, "wb") as f:
                    f.write(content)
                os.chmod(damaged, 0o755)
                result = self.run_setup(setup_file=damaged, check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("damaged", result.stderr)
                self.assertFalse(os.path.exists(self.data_home), "no program folder, launcher or icon")
                self.assertIsNone(self.recorded_program())

    def test_the_same_build_makes_the_same_setup_file(self):
        again = os.path.join(self.root, "again")
        package(again)
        self.assertTrue(filecmp.cmp(self.setup_file, again, shallow=False))


if __name__ == "__main__":
    unittest.main()
