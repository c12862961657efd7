"""A logged-in client against the reference service: login through the real login page, messages,
visitors and system notices while the window is away, a session taken over, a hand-off to the
running client, and the log-out at exit."""

import json
import os
import unittest

from harness import ServiceTest, wait_until


class Session(ServiceTest):
    def hide_main_window(self, client, title):
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window(f"^{title}$"), "key", "Escape"])
        wait_until(lambda: not self.desktop.find_window(f"^{title}$"), what="the window to hide")

    def test_a_logged_in_client_follows_the_service(self):
        folder = self.desktop.install(service=self.service)
        client = self.start(os.path.join(folder, "Plovex_Quenta"))
        self.log_in(client, "1001")
        me = self.service.accounts["1001"]
        client.wait_for("tray", "tip", f"昵称：{me['nickname']}\\n工号：1001")
        with open(os.path.join(folder, "config", "usersinfo.txt"), encoding="utf-8") as users:
            self.assertTrue(users.read().startswith("1001:"))
        wait_until(lambda: any(s.startswith("ex_syncdata(") for s in self.scripts(client, "PlovexQuenta-1001")),
                   what="polling")

        # A message from another user while the window is hidden.
        self.hide_main_window(client, "PlovexQuenta-1001")
        other = self.service.login("1002")
        _, contacts = self.service.request("GET", "/chat/api/contacts?SS_ID=" + other["sessionId"])
        member = next(c["memberNumber"] for c in json.loads(contacts) if c["account"] == "1001")
        status, _ = self.service.request("POST", "/chat/api/send?SS_ID=" + other["sessionId"],
                                         {"to": member, "text": "你好，李明"})
        self.assertEqual(status, 200)
        client.wait_for("sound", "play", "151")
        wait_until(lambda: any(s.startswith(f"addMessage('{other['memberNumber']}',") for s in self.scripts(client, "xxhz")),
                   what="the message in the message box")
        client.wait_for("tray", "icon", "0")  # the blink's empty phase
        # The icon keeps its size through the blink, so it never jumps: its empty phase is as big as
        # its icon.
        sizes = {"empty": [], "icon": []}

        def both_phases_seen():
            icons = [line[2] for line in client.trace() if line[:2] == ["tray", "icon"]]
            sizes["empty" if icons[-1] == "0" else "icon"].append(self.desktop.tray_icons()[0][2:])
            return all(len(seen) >= 3 for seen in sizes.values())

        wait_until(both_phases_seen, what="both phases of the blink")
        self.assertEqual(len(set(sizes["empty"] + sizes["icon"])), 1, sizes)
        # Resting on the tray icon shows the message box at the corner, one row high; it stays while
        # the pointer moves onto it.
        def onto_the_message_box():
            if not self.desktop.find_window("^xxhz$"):
                self.desktop.tray_hover(client, lambda: self.desktop.find_window("^xxhz$"))
            x, y, width, height = self.placement(client, "xxhz")
            self.desktop.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2)])

        self.assert_placed_as_traced(client, "xxhz", onto_the_message_box)
        self.assertEqual(self.placement(client, "xxhz")[2:], (202, 64 + 26))
        # Clicking the tray icon shows the window and the first waiting message opens its contact.
        self.desktop.tray_click(
            client, 1, lambda: f"ex_switchtab('{other['memberNumber']}')" in self.scripts(client, "PlovexQuenta-1001"))

        # A website visitor while the window is away.
        self.hide_main_window(client, "PlovexQuenta-1001")
        self.service.request("POST", "/dev/visitor", {"account": "1001", "address": "10.1.2.3", "place": "上海"})
        wait_until(lambda: any("||10.1.2.3||上海**" in s for s in self.scripts(client, "visitor")),
                   what="the visitor popup")
        client.wait_for("window", "show", "visitor")
        self.assert_placed_as_traced(client, "visitor")
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window("^visitor$"), "key", "Escape"])
        wait_until(lambda: not self.desktop.find_window("^visitor$"), what="Esc to close the visitor popup")

        # A system notice opens the system tip popup with the service's page, which sizes it. The
        # corner shows the bare desktop before it, and must show it again once it is closed.
        self.desktop.run(["xdotool", "mousemove", "10", "10"])  # no tray tip over the corner
        work_area_bottom = self.desktop.work_area_height()
        corner = (1280 - 400, work_area_bottom - 300, 400, 300)  # wider and higher than any notice
        before_notice = self.desktop.pixels(*corner)
        self.assertEqual(set(before_notice), {0}, "the bare desktop is black")
        self.service.request("POST", "/dev/notice", {"account": "1001", "text": "系统维护通知"})
        wait_until(lambda: any(line[:2] == ["browser", "loaded"] and "/member/quenta_readmsg.php?id=" in line[2]
                               and line[3] == "systip" for line in client.trace()), what="the read-message page")
        client.wait_for("window", "show", "systip")
        self.assert_placed_as_traced(client, "systip")
        # The notice goes away with Esc, and the next one with the window manager's close.
        for key in ("Escape", "alt+F4"):
            self.desktop.run(["xdotool", "windowactivate", "--sync", self.window("^systip$"), "key", key])
            wait_until(lambda: not self.desktop.find_window("^systip$"), what=f"{key} to close the notice")
            if key == "Escape":
                shown = sum(1 for line in client.trace() if line[:3] == ["window", "show", "systip"])
                self.service.request("POST", "/dev/notice", {"account": "1001", "text": "第二条通知"})
                wait_until(lambda: sum(1 for line in client.trace() if line[:3] == ["window", "show", "systip"])
                           > shown, what="the second notice")
        # Nothing of the notices is left on the screen.
        wait_until(lambda: self.desktop.pixels(*corner) == before_notice, fail=False)
        self.assertTrue(self.desktop.pixels(*corner) == before_notice, "the corner as it was before the notices")

        # The session taken over at another terminal: the notice blocks the window until re-login.
        self.service.request("POST", "/dev/end-session", {"account": "1001"})
        client.wait_for("window", "disable", "PlovexQuenta-1001")
        self.assertTrue(any(s.startswith("setInfo(") and "已经在其它终端登录" in s for s in self.scripts(client, "tip")))
        self.assert_placed_as_traced(client, "tip")
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window("^tip$"), "key", "Return"])
        client.wait_for("window", "enable", "PlovexQuenta-1001")

        # A second start for the same account hands the contact over and ends.
        second = self.start(os.path.join(folder, "Plovex_Quenta"), f"//messageto/?myuid=1001&touid={other['memberNumber']}",
                            name="second")
        self.assertEqual(second.wait_exit(), 0)
        wait_until(lambda: f"ex_switchtab('{other['memberNumber']}','1')" in self.scripts(client, "PlovexQuenta-1001"),
                   what="the handed-over contact")

        # About, on a desktop without a browser for web addresses, shows the about page in a window
        # of the client's own.
        self.desktop.tray_menu(client, 1)
        client.wait_for("shell", "open-failed", self.service.web + "/about/quenta/")
        about = self.window("^关于PlovexQuenta$")
        wait_until(lambda: client.has("browser", "loaded", self.service.web + "/about/quenta/", "关于PlovexQuenta"),
                   what="the about page")
        self.assertEqual(self.desktop.geometry(about)[2:], (480, 420))
        self.desktop.run(["xdotool", "windowactivate", "--sync", about, "key", "Escape"])
        wait_until(lambda: not self.desktop.find_window("^关于PlovexQuenta$"), what="Esc to close the about window")

        # Exit logs out at the service.
        self.desktop.tray_menu(client, 3)
        self.assertEqual(client.wait_exit(), 0)
        logouts = [line for line in client.trace()
                   if line[:2] == ["http", "GET"] and "pv_action=member.mem_logout&SS_ID=" in line[2]]
        self.assertEqual(len(logouts), 1)
        # Nothing of the account's is left alive at the service.
        status, ended = self.service.request("POST", "/dev/end-session", {"account": "1001"})
        self.assertEqual((status, json.loads(ended)["ended"]), (200, 0))

        # Every sound was traced; without a sound device the client said so once, and the sound
        # library said nothing of its own.
        self.assertGreaterEqual(sum(1 for line in client.trace() if line[:2] == ["sound", "play"]), 2)
        with open(client.log.name, encoding="utf-8", errors="replace") as out:
            output = out.read()
        self.assertNotIn("ALSA lib", output)
        said = output.count("Plovex_Quenta: no sound device; notification sounds are off\n")
        self.assertEqual(said, 0 if os.path.exists("/dev/snd") else 1, output)

    def test_the_hot_key_passes_to_another_instance_at_exit(self):
        folder = self.desktop.install(service=self.service)
        first = self.start(os.path.join(folder, "Plovex_Quenta"), name="first")
        first.wait_for("hotkey", "register", "ok", "alt+q")
        first.wait_for("tray", "embedded")
        self.log_in(first, "1001")
        second = self.start(os.path.join(folder, "Plovex_Quenta"), name="second")
        second.wait_for("hotkey", "register", "held", "alt+q")
        second.wait_for("tray", "embedded")
        # The logged-in instance shows another title than the one at the login page: it hands on.
        self.desktop.tray_menu(first, 3, icon=0)
        self.assertEqual(first.wait_exit(), 0)
        second.wait_for("hotkey", "register", "ok", "alt+q")


if __name__ == "__main__":
    unittest.main()
