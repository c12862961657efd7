"""The installed client starts, checks its installation and hands requests to a running instance."""

import os
import shutil
import unittest

from harness import BUILD_DIR, DesktopTest, HeldFile, wait_until


class StartUp(DesktopTest):
    def test_installed_client_hides_on_close_and_ends_from_the_tray_menu(self):
        folder = self.desktop.install()
        client = self.start(os.path.join(folder, "Plovex_Quenta"))
        client.wait_for("window", "modal", "PlovexQuenta")
        client.wait_for("tray", "icon", "146")
        window = wait_until(lambda: self.desktop.find_window("^PlovexQuenta$"), what="the main window")
        self.desktop.run(["xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"])
        client.wait_for("window", "hide", "PlovexQuenta")
        self.assertIsNone(client.process.poll(), "closing only hides the window")

        self.desktop.tray_menu(client, 2)  # 显示
        wait_until(lambda: self.desktop.find_window("^PlovexQuenta$"), what="the window shown again")
        self.assertTrue(client.has("tray", "menu", "开机启动", "关于", "显示", "退出"))

        window = self.desktop.find_window("^PlovexQuenta$")
        self.desktop.run(["xdotool", "windowactivate", "--sync", window, "key", "Escape"])
        wait_until(lambda: not self.desktop.find_window("^PlovexQuenta$"), what="Esc to hide the window")

        self.desktop.tray_menu(client, 3)  # 退出
        self.assertEqual(client.wait_exit(), 0)
        self.assertTrue(client.has("hotkey", "unregister", str(0x505)))
        self.assertTrue(client.has("tray", "remove"))
        for folder_name in ("temp", "temp/user", "temp/msg", "temp/screenshot"):
            self.assertTrue(os.path.isdir(os.path.join(folder, folder_name)), folder_name)
        self.assertTrue(os.path.isfile(os.path.join(folder, "config.ini")))

    def test_the_login_page_offers_the_remembered_accounts(self):
        folder = self.desktop.install()
        os.makedirs(os.path.join(folder, "config"))
        with open(os.path.join(folder, "config", "usersinfo.txt"), "w", newline="") as users:
            users.write("1001::0:%E5%BC%A0%E4%BC%9F\r\n1002::0:%E6%9D%8E%E5%A8%9C\r\n")
        client = self.start(os.path.join(folder, "Plovex_Quenta"))
        login = "file://" + os.path.join(folder, "res", "quenta_azb_login.html")
        wait_until(lambda: any(line[:2] == ["browser", "loaded"] and line[2].startswith(login) and
                               line[3] == "PlovexQuenta" for line in client.trace()), what="the login page")
        client.wait_for("browser", "script",
                        "initCookieList('1001::0:%E5%BC%A0%E4%BC%9F+1002::0:%E6%9D%8E%E5%A8%9C','0','','',"
                        f"'{os.environ['QUENTA_VERSION']}','0')", "PlovexQuenta")
        # Every popup page is the program's own and loaded too.
        for page, popup in (("xxhz.html", "xxhz"), ("visitor.html", "visitor"), ("quenta_tip.html", "tip")):
            client.wait_for("browser", "loaded", "file://" + os.path.join(folder, "res", page), popup)

    def test_a_program_that_is_not_the_installed_one_says_so_and_ends(self):
        cases = [
            ("elsewhere", True, "启动失败，请重新安装正确的版本或重新安装。code:102"),
            ("never-installed", False, "启动失败，建议立即重新安装。code:102"),
        ]
        for name, installed, message in cases:
            with self.subTest(name):
                if installed:
                    self.desktop.install()
                else:
                    shutil.rmtree(self.desktop.env["XDG_CONFIG_HOME"], ignore_errors=True)
                copy = os.path.join(self.desktop.root, name)
                os.makedirs(copy, exist_ok=True)
                shutil.copy(os.path.join(BUILD_DIR, "src", "app", "Plovex_Quenta"), copy)
                client = self.start(os.path.join(copy, "Plovex_Quenta"), name=name)
                client.wait_for("messagebox", "Plovex_Quenta", message)
                dialog = wait_until(lambda: self.desktop.find_window("^Plovex_Quenta$"), what="the message box")
                self.desktop.run(["xdotool", "windowactivate", "--sync", dialog, "key", "Return"])
                self.assertEqual(client.wait_exit(), 0)
                self.assertFalse(client.has("window", "modal", "PlovexQuenta"))

    def test_a_second_start_without_a_user_brings_the_first_window_to_the_front(self):
        program = os.path.join(self.desktop.install(), "Plovex_Quenta")
        first = self.start(program, name="first")
        first.wait_for("window", "modal", "PlovexQuenta")
        window = wait_until(lambda: self.desktop.find_window("^PlovexQuenta$"), what="the main window")
        self.desktop.run(["xdotool", "windowminimize", "--sync", window])
        second = self.start(program, "//messageto/?touid=5", name="second")
        self.assertEqual(second.wait_exit(), 0)
        self.assertFalse(second.has("window", "modal", "PlovexQuenta"))
        first.wait_for("window", "activate", "PlovexQuenta")
        self.assertIsNone(first.process.poll())

    def test_a_second_start_for_a_held_user_leaves_the_contact_and_ends(self):
        folder = self.desktop.install()
        held = HeldFile(os.path.join(folder, "user", "7", "user_7.txt"))
        try:
            second = self.start(os.path.join(folder, "Plovex_Quenta"), "//messageto/?myuid=7&touid=5", name="second")
            self.assertEqual(second.wait_exit(), 0)
            self.assertFalse(second.has("window", "modal", "PlovexQuenta"))
            with open(os.path.join(folder, "user", "7", "touid_7.txt")) as contact:
                self.assertEqual(contact.read(), "5")
        finally:
            held.release()


if __name__ == "__main__":
    unittest.main()
