"""The screenshot tool of a logged-in client, as a user meets it: Alt+Q and the page's button freeze
the screen darkened, a drag makes a selection with its menu below, a rectangle is drawn and taken
back, and Escape gives the live screen back. The screen is read back from the X server."""

import os
import time
import unittest

from harness import BUILD_DIR, ServiceTest, wait_until

WIDTH, HEIGHT = 1280, 800
MENU_SIZE = (348, 34)


def darkened(rgb):
    """Black at alpha 80 of 255 over the screen."""
    return bytes((c * 175 + 127) // 255 for c in rgb)


class Capture(ServiceTest):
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
        self.client.wait_for("browser", "loaded")
        wait_until(lambda: any(s.startswith("ex_syncdata(") for s in self.scripts(self.client, "PlovexQuenta-1001")),
                   what="polling")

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

    @staticmethod
    def cut_button(x, y, width, height):
        """The main page's screenshot button, in its top bar right-aligned beside the settings, in a
        window of x, y, width, height: the toolkit draws the title bar and an even border around the
        960 x 720 page itself."""
        border = (width - 960) // 2
        page_left, page_top = x + border, y + height - border - 720
        return page_left + 960 - 110, page_top + 25

    def test_the_page_button_starts_a_capture(self):
        self.logged_in()
        window = self.window("^PlovexQuenta-1001$")
        # Where the window manager leaves it, once it stops moving it.
        seen = []

        def settled():
            seen.append(self.desktop.client_area(window))
            return len(seen) > 2 and seen[-1] == seen[-2] == seen[-3]

        wait_until(settled, what="the main window in its place")
        x, y, width, height = seen[-1]
        self.click(*self.cut_button(x, y, width, height))
        self.client.wait_for("overlay", "shown")
        self.assertTrue(self.client.has("browser", "page-call", "17"), "CB_CutPic")
        self.desktop.run(["xdotool", "key", "Escape"])
        self.client.wait_for("overlay", "hidden")


if __name__ == "__main__":
    unittest.main()
