"""The screenshot tool of a logged-in client, as a user meets it: Alt+Q and the page's button freeze
the screen darkened, a drag makes a selection with its menu below, a rectangle is drawn and taken
back, and Escape gives the live screen back. The screen is read back from the X server."""

import base64
import glob
import json
import os
import re
import subprocess
import time
import unittest
import urllib.request

from harness import BUILD_DIR, ServiceTest, wait_until

WIDTH, HEIGHT = 1280, 800
MENU_SIZE = (348, 34)


def darkened(rgb):
    """Black at alpha 80 of 255 over the screen."""
    return bytes((c * 175 + 127) // 255 for c in rgb)


class CaptureDesktop(ServiceTest):
    """A logged-in client on a desktop whose screen the tests read back."""

    def setUp(self):
        super().setUp()
        folder = self.desktop.install(service=self.service)
        self.client = self.start(os.path.join(folder, "Plovex_Quenta"))

    def screen(self):
        return self.desktop.pixels(0, 0, WIDTH, HEIGHT)

    @staticmethod
    def at(screen, x, y):
        i = (y * WIDTH + x) * 3
        return screen[i:i + 3]

    def overlays(self, state):
        return [line for line in self.client.trace() if line[:2] == ["overlay", state]]

    def live_screen(self):
        """The screen, and the offsets of the pixels that held still over longer than a caret's
        blink: a blinking caret in the page is not the capture's doing. Nearly all must."""
        first = self.screen()
        time.sleep(0.7)
        second = self.screen()
        still = [i for i in range(0, len(second), 3) if first[i:i + 3] == second[i:i + 3]]
        self.assertGreater(len(still), 0.99 * WIDTH * HEIGHT, "the screen keeps changing")
        return second, still

    def wait_for_screen(self, check):
        """The screen once check(screen) holds, or the last one read when it never does: the
        assertions that follow say what is wrong with it."""
        last = []

        def holds():
            last[:] = [self.screen()]
            return check(last[0])

        wait_until(holds, fail=False)
        return last[0]

    def expect_pixels(self, expected):
        """Waits until every ((x, y), rgb) of expected shows on the screen; the screen is drawn
        in parts, so one right pixel says nothing of the others. Returns that screen."""
        screen = self.wait_for_screen(lambda s: all(self.at(s, *p) == rgb for p, rgb in expected))
        for p, rgb in expected:
            self.assertEqual(self.at(screen, *p), rgb, p)
        return screen

    def click(self, x, y):
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])

    def drag(self, start, end):
        middle = ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        self.desktop.run(["xdotool", "mousemove", *map(str, start), "mousedown", "1",
                          "mousemove", *map(str, middle), "mousemove", *map(str, end), "mouseup", "1"])

    def logged_in(self):
        self.log_in(self.client, "1001")
        wait_until(lambda: any(s.startswith("ex_syncdata(") for s in self.scripts(self.client, "PlovexQuenta-1001")),
                   what="polling")

    def click_the_page_button(self):
        window = self.window("^PlovexQuenta-1001$")
        # Where the window manager leaves it, once it stops moving it.
        seen = []

        def settled():
            seen.append(self.desktop.client_area(window))
            return len(seen) > 2 and seen[-1] == seen[-2] == seen[-3]

        wait_until(settled, what="the main window in its place")
        x, y, width, height = seen[-1]
        self.click(*self.cut_button(x, y, width, height))

    @staticmethod
    def cut_button(x, y, width, height):
        """The main page's screenshot button, in its top bar right-aligned beside the settings, in a
        window of x, y, width, height: the toolkit draws the title bar and an even border around the
        960 x 720 page itself."""
        border = (width - 960) // 2
        page_left, page_top = x + border, y + height - border - 720
        return page_left + 960 - 110, page_top + 25


class Capture(CaptureDesktop):
    def test_alt_q_selects_draws_undoes_and_quits(self):
        # Not logged in: the key does nothing. The login that follows comes after it on the same
        # X connection, so by then the key has been handled.
        self.window("^PlovexQuenta$")
        self.desktop.run(["xdotool", "key", "alt+q"])
        self.logged_in()
        self.assertTrue(self.client.has("hotkey", "pressed"), "the key never reached the client")
        self.assertEqual(self.overlays("shown"), [], "a capture started before login")

        # The pointer rests off the main window, as it will when the capture ends, so no hover
        # effect of the page makes the live screen differ.
        self.desktop.run(["xdotool", "mousemove", "5", "790"])
        live, still = self.live_screen()
        self.desktop.run(["xdotool", "key", "alt+q"])
        self.client.wait_for("overlay", "shown")
        dark = darkened(live)
        frozen = self.wait_for_screen(lambda s: all(s[i:i + 3] == dark[i:i + 3] for i in still))
        wrong = [i // 3 for i in still if frozen[i:i + 3] != dark[i:i + 3]]
        self.assertEqual(wrong[:5], [], "pixels (as y * width + x) not the darkened live screen")

        # A selection from (100, 100) to (400, 300): undarkened inside, its menu below its right end.
        self.drag((100, 100), (400, 300))
        self.assert_placed_as_traced(self.client, "cutmenu")
        self.assertEqual(self.on_screen("cutmenu"), (400 - 348, 300 + 8, *MENU_SIZE))
        self.expect_pixels([((400, 300), bytes((0, 238, 238)))]  # the bottom-right handle
                           + [(p, self.at(live, *p)) for p in [(100, 100), (399, 299), (250, 200)]]
                           + [(p, darkened(self.at(live, *p))) for p in [(90, 90), (600, 500), (405, 200)]])

        # Alt+Q while the capture runs is nothing: no second window, the selection stays.
        self.desktop.run(["xdotool", "key", "alt+q"])

        # The rectangle tool from the menu, then a rectangle dragged inside the selection.
        menu_x, menu_y = 400 - 348, 300 + 8
        self.click(menu_x + 18, menu_y + 17)
        wait_until(lambda: "initDrawPath(1)" in self.scripts(self.client, "cutmenutool"), what="the tool chosen")
        before_stroke = self.screen()
        self.drag((150, 150), (250, 250))
        red = bytes((255, 0, 0))
        # Its corner and top edge in the pen's colour, hollow inside.
        self.expect_pixels([((150, 150), red), ((200, 150), red), ((200, 200), self.at(before_stroke, 200, 200))])

        # "undo" takes it back.
        self.click(menu_x + 179, menu_y + 17)
        undone = self.wait_for_screen(lambda s: s[:WIDTH * 290 * 3] == before_stroke[:WIDTH * 290 * 3])
        self.assertEqual(undone[:WIDTH * 290 * 3], before_stroke[:WIDTH * 290 * 3], "the rows above the menu")

        # Escape ends it: the live screen is back, and there was only ever one capture window.
        self.desktop.run(["xdotool", "mousemove", "5", "790", "key", "Escape"])
        self.client.wait_for("overlay", "hidden")
        self.expect_pixels([(p, self.at(live, *p)) for p in [(150, 150), (90, 90), (600, 500), (400, 300)]])
        self.assertEqual(len(self.overlays("shown")), 1, "Alt+Q during the capture started another")
        self.assertIsNone(self.on_screen("cutmenu"))

    def test_an_arrow_and_typed_text_mark_the_selection(self):
        self.logged_in()
        self.desktop.run(["xdotool", "key", "alt+q"])
        self.client.wait_for("overlay", "shown")
        self.drag((200, 150), (700, 450))
        self.assert_placed_as_traced(self.client, "cutmenu")
        menu_x, menu_y = 700 - 348, 450 + 8
        red = bytes((255, 0, 0))

        # The arrow: its shaft from the press to the release, its barbs at the release.
        self.click(menu_x + 108, menu_y + 17)
        wait_until(lambda: "initDrawPath(4)" in self.scripts(self.client, "cutmenutool"), what="the arrow tool")
        self.drag((250, 400), (450, 200))
        self.expect_pixels([((250, 400), red), ((350, 300), red), ((449, 201), red)])

        # The text: a box where the user clicks, typed into in Chinese and English, drawn in the
        # text colour when the next press ends it.
        self.click(menu_x + 138, menu_y + 17)
        wait_until(lambda: "initDrawPath(5)" in self.scripts(self.client, "cutmenutool"), what="the text tool")
        box = (500, 250, 680, 300)  # where the box opens, with room for the text
        before_text = self.screen()
        self.click(box[0] + 5, box[1] + 8)
        self.desktop.run(["xdotool", "type", "--delay", "50", "你好 ok"])
        self.click(650, 420)  # ends the text

        def text_drawn(screen):
            return any(self.at(screen, x, y) == red and self.at(before_text, x, y) != red
                       for y in range(box[1], box[3]) for x in range(box[0], box[2]))

        self.assertTrue(text_drawn(self.wait_for_screen(text_drawn)), "no red text where the box was")
        self.desktop.screenshot(os.path.join(BUILD_DIR, "e2e-capture-marked.png"))
        self.desktop.run(["xdotool", "key", "Escape"])
        self.client.wait_for("overlay", "hidden")

    def test_the_page_button_starts_a_capture(self):
        self.logged_in()
        self.click_the_page_button()
        self.client.wait_for("overlay", "shown")
        self.assertTrue(self.client.has("browser", "page-call", "17"), "CB_CutPic")
        self.desktop.run(["xdotool", "key", "Escape"])
        self.client.wait_for("overlay", "hidden")


class CaptureOutput(CaptureDesktop):
    """A finished capture as the people on both ends of the chat meet it: the picture file, the
    upload, the clipboard, and the picture message in the other person's browser."""

    def select_and_finish(self, client, start, end):
        """Selects start..end in the running capture of client and double-clicks it; returns the
        selection's pixels as the screen showed them, and the address sent into a page."""
        self.drag(start, end)
        self.assert_placed_as_traced(client, "cutmenu")
        width, height = end[0] - start[0], end[1] - start[1]
        shown = []

        def still():
            shown.append(self.desktop.pixels(*start, width, height))
            return len(shown) > 1 and shown[-1] == shown[-2]

        wait_until(still, what="the selection drawn")
        self.desktop.run(["xdotool", "mousemove", str(start[0] + 20), str(start[1] + 20),
                          "click", "--repeat", "2", "--delay", "80", "1"])
        client.wait_for("overlay", "hidden")
        return shown[-1]

    @staticmethod
    def sent_addresses(client, view):
        return [s[len("ex_sendcutimg('"):-2] for s in ServiceTest.scripts(client, view) if s.startswith("ex_sendcutimg(")]

    def picture_file(self, folder):
        files = wait_until(lambda: glob.glob(os.path.join(folder, "temp", "screenshot", "ucut_*.jpg")),
                           what="the picture file")
        self.assertEqual(len(files), 1, files)
        self.assertRegex(os.path.basename(files[0]), r"^ucut_\d{14}\.jpg$")
        with open(files[0], "rb") as f:
            return files[0], f.read()

    def image_server_bytes(self, address):
        def published():
            try:
                with urllib.request.urlopen(address, timeout=10) as answer:
                    return answer.read()
            except OSError:
                return None

        return wait_until(published, what=f"{address} on the image server")

    def assert_picture_is(self, path, shown, size):
        """The file is PNG data whose pixels are those the screen showed inside the selection."""
        with open(path, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        decoded = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
        self.assertEqual(self.desktop.run(["identify", "-format", "%w %h", path]).stdout, f"{size[0]} {size[1]}")
        self.assertTrue(decoded == shown, "the picture is not what the selection showed")

    def test_a_page_capture_ends_as_a_picture_message_in_the_other_browser(self):
        folder = os.path.dirname(self.client.process.args[0])
        self.logged_in()
        other = self.service.login("1002")
        # The conversation with 1002 opens in the client's page, handed over by a second start.
        opener = self.start(os.path.join(folder, "Plovex_Quenta"),
                            f"//messageto/?myuid=1001&touid={other['memberNumber']}", name="opener")
        self.assertEqual(opener.wait_exit(), 0)
        wait_until(lambda: f"ex_switchtab('{other['memberNumber']}','1')" in self.scripts(self.client, "PlovexQuenta-1001"),
                   what="the conversation opened")

        self.click_the_page_button()
        self.client.wait_for("overlay", "shown")
        shown = self.select_and_finish(self.client, (100, 120), (420, 300))

        addresses = wait_until(lambda: self.sent_addresses(self.client, "PlovexQuenta-1001"), what="ex_sendcutimg")
        self.assertEqual(len(addresses), 1)
        address = addresses[0]
        self.assertRegex(address, "^" + re.escape(self.service.images) + r"/qv/\d{6}/1001-\d{10}\d{3}\.jpg$")
        fragment = f"<img src='{address}' />"
        self.assertTrue(self.client.has("clipboard", "place", "HTML Format", "text/html"))
        pasted = self.desktop.run(["xclip", "-selection", "clipboard", "-o", "-t", "text/html"]).stdout
        self.assertEqual(pasted, fragment)

        path, local = self.picture_file(folder)
        self.assert_picture_is(path, shown, (320, 180))
        self.assertEqual(self.image_server_bytes(address), local, "the image server gives back the bytes sent")

        # 1002 in Chromium sees the picture message, loaded from the image server.
        browser_tests = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "browser")
        if not os.path.isdir(os.path.join(browser_tests, "node_modules")):
            subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=browser_tests, check=True,
                           capture_output=True, timeout=600)
        account = self.service.accounts["1002"]
        peer = subprocess.run(
            ["node", os.path.join(os.path.dirname(__file__), "peer_browser.js"), self.service.web, "1002",
             account["password"], self.service.login("1001")["memberNumber"], address,
             os.path.join(BUILD_DIR, "e2e-capture-peer.png")],
            capture_output=True, text=True, timeout=180)
        self.assertEqual(peer.returncode, 0, peer.stderr)
        seen = json.loads(peer.stdout)
        self.assertEqual(seen["status"], 200)
        self.assertEqual(seen["size"], [320, 180])
        self.assertEqual(base64.b64decode(seen["bytes"]), local, "the browser got the file's bytes")

    def test_alt_q_with_two_clients_is_sent_by_the_active_one(self):
        folder = os.path.dirname(self.client.process.args[0])
        self.logged_in()
        second = self.start(os.path.join(folder, "Plovex_Quenta"), name="second")
        second.wait_for("hotkey", "register", "held", "alt+q")
        self.log_in(second, "1003", over_remembered=True)
        # The second client's window is the active one when the key is pressed; the first holds the
        # key and runs the capture.
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window("^PlovexQuenta-1003$")])
        wait_until(lambda: self.desktop.run(["xdotool", "getactivewindow", "getwindowname"]).stdout.strip()
                   == "PlovexQuenta-1003", what="the second client active")
        self.desktop.run(["xdotool", "key", "alt+q"])
        self.client.wait_for("overlay", "shown")
        shown = self.select_and_finish(self.client, (200, 200), (360, 330))

        addresses = wait_until(lambda: self.sent_addresses(second, "PlovexQuenta-1003"), what="the active one sends")
        self.assertRegex(addresses[0], "^" + re.escape(self.service.images) + r"/qv/\d{6}/1001-\d{13}\.jpg$")
        self.assertEqual(self.sent_addresses(self.client, "PlovexQuenta-1001"), [], "the key's holder sent nothing")
        self.assertFalse(os.path.exists(os.path.join(folder, "user", "cutjpg_path.txt")), "the hand-over file is taken")
        path, local = self.picture_file(folder)
        self.assert_picture_is(path, shown, (160, 130))
        self.assertEqual(self.image_server_bytes(addresses[0]), local)


if __name__ == "__main__":
    unittest.main()
