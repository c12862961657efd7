"""The service's main page inside a logged-in client, as its user sees it: system notices one after
the other and once per account, the profile over the page while polling goes on, the page back in
full after 重新连接, and the lost connection shown while the service is away."""

import json
import os
import unittest

from harness import ServiceTest, wait_until

ACCOUNT, OTHER = "1001", "1002"
TITLE = f"PlovexQuenta-{ACCOUNT}"
# The rows of the window that hold its title bar, the page's top bar and the banners under it.
BANNER_AREA = 160
SESSION_LOST = bytes((0xfd, 0xec, 0xee))
CONNECTION_LOST = bytes((0xff, 0xf4, 0xe5))


class MainPage(ServiceTest):
    def main_window_rows(self, top, rows):
        """The main window's pixels, row by row (raw RGB), from `top` as a share of its height, or
        [] while it is not shown. The window's own title bar is part of it, so places in the page are
        found by what they show."""
        window = self.desktop.find_window(f"^{TITLE}$")
        if not window:
            return []
        x, y, width, height = self.desktop.client_area(window)
        band = self.desktop.pixels(x, y + int(height * top), width, rows)
        return [band[row * width * 3:(row + 1) * width * 3] for row in range(rows)]

    def banner_shows(self, colour):
        """Whether a banner of the given colour runs across the upper part of the page."""
        def filled(row):
            return sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == colour) > len(row) // 3 // 2
        return sum(1 for row in self.main_window_rows(0, BANNER_AREA) if filled(row)) >= 10

    def page_brightness(self):
        """How light the contact list and conversation are, high in the page, away from anything
        shown over it in the middle."""
        rows = self.main_window_rows(0.2, 20)
        return sum(map(sum, rows)) / sum(map(len, rows)) if rows else 0

    def notice_pages(self, client):
        return [line[2] for line in client.trace() if line[:2] == ["browser", "loaded"]
                and "/member/quenta_readmsg.php?id=" in line[2] and line[3] == "systip"]

    def shown(self, client, title):
        return sum(1 for line in client.trace() if line[:3] == ["window", "show", title])

    def polls(self, client):
        return sum(1 for s in self.scripts(client, TITLE) if s.startswith("ex_syncdata("))

    def wait_polls(self, client, count):
        """Lets the client tick `count` more times."""
        goal = self.polls(client) + count
        wait_until(lambda: self.polls(client) >= goal, what=f"{count} more polls")

    def notify(self, text):
        status, body = self.service.request("POST", "/dev/notice", {"account": ACCOUNT, "text": text})
        self.assertEqual(status, 200, body)
        return json.loads(body)["ids"][0]

    def hand_off(self, folder, member):
        """Opens the conversation with `member` the way a link on a web page does: a second start."""
        second = self.start(os.path.join(folder, "Plovex_Quenta"), f"//messageto/?myuid={ACCOUNT}&touid={member}",
                            name=f"handoff{len(self.clients)}")
        self.assertEqual(second.wait_exit(), 0)

    def test_the_main_page_keeps_up_with_notices_the_session_and_the_connection(self):
        folder = self.desktop.install(service=self.service)
        client = self.start(os.path.join(folder, "Plovex_Quenta"))
        self.log_in(client, ACCOUNT)
        self.wait_polls(client, 3)
        other = self.service.login(OTHER)
        member = other["memberNumber"]

        # Two notices at once: the second waits until the first is closed, then takes its place.
        first, second = self.notify("第一条：今晚停机维护"), self.notify("第二条：明早恢复服务")
        wait_until(lambda: any(f"id={first}&" in page for page in self.notice_pages(client)), what="the first notice")
        client.wait_for("window", "show", "systip")
        self.assert_placed_as_traced(client, "systip")
        self.wait_polls(client, 10)
        self.assertFalse(any(f"id={second}&" in page for page in self.notice_pages(client)), "the first was replaced")
        shown = self.shown(client, "systip")
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window("^systip$"), "key", "Escape"])
        wait_until(lambda: any(f"id={second}&" in page for page in self.notice_pages(client)), what="the second notice")
        wait_until(lambda: self.shown(client, "systip") > shown, what="the second notice shown")
        self.assert_placed_as_traced(client, "systip")
        # Its own close button (×, at the right of its 36-pixel title bar) closes it for good.
        x, y, width, _ = self.desktop.client_area(self.window("^systip$"))
        self.desktop.run(["xdotool", "mousemove", str(x + width - 20), str(y + 18), "click", "1"])
        wait_until(lambda: not self.desktop.find_window("^systip$"), what="the close button to close the notice")

        # 资料 shows the profile over the main page, which keeps polling: a message meanwhile sounds.
        self.hand_off(folder, member)
        wait_until(lambda: f"ex_switchtab('{member}','1')" in self.scripts(client, TITLE), what="the conversation")
        self.wait_polls(client, 3)
        # The page is light, and dimmed while something is shown over it.
        wait_until(lambda: self.page_brightness() > 200, what="the main page drawn")
        darker = lambda: self.page_brightness() < 190
        main = self.window(f"^{TITLE}$")
        # The composer has the focus; before it come the picture button and 资料.
        self.desktop.run(["xdotool", "windowactivate", "--sync", main, "key", "--delay", "100",
                          "shift+Tab", "shift+Tab", "Return"])
        wait_until(darker, what="the profile over the page")
        sounds = sum(1 for line in client.trace() if line[:3] == ["sound", "play", "151"])
        status, _ = self.service.request("POST", "/chat/api/send?SS_ID=" + other["sessionId"],
                                         {"to": client_member(self.service, ACCOUNT, other), "text": "资料打开时的消息"})
        self.assertEqual(status, 200)
        wait_until(lambda: sum(1 for line in client.trace() if line[:3] == ["sound", "play", "151"]) > sounds,
                   what="the message's sound under the profile")
        self.assertTrue(darker(), "the profile is still shown")
        self.assertFalse(any(line[:2] == ["browser", "navigate"] and "profile.html" in line[2] for line in client.trace()))
        # The focus is on its 关闭 button.
        self.desktop.run(["xdotool", "windowactivate", "--sync", main, "key", "Return"])
        wait_until(lambda: self.page_brightness() > 200, what="the profile to close")

        # The session taken over, then taken back with 重新连接: the page's banner goes, and the
        # composer sends again.
        self.service.request("POST", "/dev/end-session", {"account": ACCOUNT})
        client.wait_for("window", "disable", TITLE)
        wait_until(lambda: self.banner_shows(SESSION_LOST), what="the session's banner")
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window("^tip$"), "key", "Return"])
        client.wait_for("window", "enable", TITLE)
        wait_until(lambda: not self.banner_shows(SESSION_LOST), what="the banner to go")
        switched = self.scripts(client, TITLE).count(f"ex_switchtab('{member}','1')")
        self.hand_off(folder, member)
        wait_until(lambda: self.scripts(client, TITLE).count(f"ex_switchtab('{member}','1')") > switched,
                   what="the conversation again")
        reply = "back online after reconnecting"
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window(f"^{TITLE}$"), "type", "--delay", "30",
                          reply])
        self.desktop.run(["xdotool", "key", "Return"])
        wait_until(lambda: reply in [m["text"] for m in messages_with(self.service, other, ACCOUNT)],
                   what="the reply at the other side")

        # The service away: the page says so while it is, and no longer once it is back.
        self.service.stop()
        wait_until(lambda: self.banner_shows(CONNECTION_LOST), what="the connection-lost banner")
        self.service.start()
        wait_until(lambda: not self.banner_shows(CONNECTION_LOST), what="the banner to go once the service is back")

        # A new login of the account shows none of the notices again.
        self.desktop.tray_menu(client, 3)
        self.assertEqual(client.wait_exit(), 0)
        # From another installation (another computer), whose login page remembers nobody.
        elsewhere = self.desktop.install(name="elsewhere", service=self.service)
        again = self.start(os.path.join(elsewhere, "Plovex_Quenta"), name="again")
        self.log_in(again, ACCOUNT)
        self.wait_polls(again, 10)
        self.assertEqual(self.notice_pages(again), [])


def client_member(service, account, session):
    """The member number of `account`, as `session` sees it among its contacts."""
    _, contacts = service.request("GET", "/chat/api/contacts?SS_ID=" + session["sessionId"])
    return next(c["memberNumber"] for c in json.loads(contacts) if c["account"] == account)


def messages_with(service, session, account):
    """The conversation of `session` with `account`."""
    _, body = service.request("GET", f"/chat/api/messages?SS_ID={session['sessionId']}"
                                      f"&with={client_member(service, account, session)}")
    return json.loads(body)


if __name__ == "__main__":
    unittest.main()
