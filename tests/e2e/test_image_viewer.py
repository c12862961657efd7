"""The image viewer against the reference service: a picture message in the main page clicked with
the real pointer opens the viewer with that picture in the middle of the screen, its menu turns
and closes it, the same picture clicked again after a drag opens it where it was left, and Esc
puts it away with its menu."""

import json
import os
import struct
import unittest
import urllib.request
import uuid
import zlib

from harness import BUILD_DIR, ServiceTest, wait_until

MAGENTA = (255, 0, 255)
GREEN = (0, 255, 0)


def two_colour_png(width, height):
    """A PNG whose left half is magenta and right half green, so a turn shows on the screen."""
    row = b"\x00" + bytes(MAGENTA) * (width // 2) + bytes(GREEN) * (width - width // 2)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * height))
            + chunk(b"IEND", b""))


class ImageViewer(ServiceTest):
    PICTURE = (400, 300)

    def upload(self, session, name, data):
        """Publishes a picture through the service's upload address; returns its image address."""
        boundary = uuid.uuid4().hex
        body = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"fname\"\r\n\r\n{name}\r\n"
                f"--{boundary}\r\nContent-Disposition: form-data; name=\"fileToUpload\"; filename=\"{name}\"\r\n"
                f"Content-Type: image/png\r\n\r\n").encode() + data + f"\r\n--{boundary}--\r\n".encode()
        request = urllib.request.Request(
            f"{self.service.web}/member/ajax_fileupload.php?source=-50&SS_ID={session}", data=body, method="POST",
            headers={"Content-Type": f"multipart/form-data; boundary={boundary}"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read().decode())["url"]

    def pixel(self, x, y):
        return tuple(self.desktop.pixels(x, y, 1, 1))

    def find_colour(self, colour):
        """The middle (x, y) of the pixels of exactly that colour on the screen; None without one."""
        width = self.desktop.width
        screen = self.desktop.pixels(0, 0, width, self.desktop.height)
        wanted = bytes(colour)
        found = [i // 3 for i in range(0, len(screen), 3) if screen[i:i + 3] == wanted]
        if not found:
            return None
        xs, ys = [at % width for at in found], [at // width for at in found]
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def hover_menu_zone(self, viewer):
        """Rests the pointer low in the middle of the viewer, where its menu hangs, until it shows."""
        x, y, width, height = viewer
        self.desktop.run(["xdotool", "mousemove", str(x + width // 2), str(y + height - 30)])
        wait_until(lambda: self.desktop.find_window("^imageviewmenu$"), what="the viewer's menu")

    def click_menu(self, client, button):
        """Clicks the menu's button by its place: five 44-pixel buttons 6 apart in the middle of 280."""
        x, y, _, _ = self.placement(client, "imageviewmenu")
        self.desktop.run(["xdotool", "mousemove", str(x + 40 + 50 * button), str(y + 25), "click", "1"])

    def test_a_picture_in_the_chat_opens_turns_closes_and_keeps_its_place(self):
        folder = self.desktop.install(service=self.service)
        client = self.start(os.path.join(folder, "Plovex_Quenta"))
        self.log_in(client, "1001")

        # Another user sends a picture; the client opens that conversation.
        other = self.service.login("1002")
        address = self.upload(other["sessionId"], "viewer.png", two_colour_png(*self.PICTURE))
        _, contacts = self.service.request("GET", "/chat/api/contacts?SS_ID=" + other["sessionId"])
        member = next(c["memberNumber"] for c in json.loads(contacts) if c["account"] == "1001")
        status, _ = self.service.request("POST", "/chat/api/send?SS_ID=" + other["sessionId"],
                                         {"to": member, "text": address, "kind": "image"})
        self.assertEqual(status, 200)
        hand_off = self.start(os.path.join(folder, "Plovex_Quenta"),
                              f"//messageto/?myuid=1001&touid={other['memberNumber']}", name="hand-off")
        self.assertEqual(hand_off.wait_exit(), 0)
        click_x, click_y = wait_until(lambda: self.find_colour(MAGENTA), what="the picture in the conversation")

        # A click on it opens the viewer with that picture, centred, at the screen's proportions.
        self.desktop.run(["xdotool", "mousemove", str(click_x), str(click_y), "click", "1"])
        height = 1000 * self.desktop.height // self.desktop.width
        wait_until(lambda: f"changeImg('{address}',1000,{height})" in self.scripts(client, "imgview"),
                   what="the picture in the viewer's page")
        client.wait_for("window", "show", "imgview")
        centred = ((self.desktop.width - 1000) // 2, (self.desktop.height - height) // 2, 1000, height)
        self.assertEqual(self.placement(client, "imgview"), centred)
        self.assert_placed_as_traced(client, "imgview")
        middle_x, middle_y = centred[0] + 500, centred[1] + height // 2
        # The picture, 1.1 times its size after the opening step, sits in the middle.
        wait_until(lambda: self.pixel(middle_x - 80, middle_y) == MAGENTA and self.pixel(middle_x + 80, middle_y) == GREEN,
                   what="the picture in the middle of the viewer")

        # Its menu comes up below the middle; turning right brings the left half to the top.
        self.hover_menu_zone(centred)
        self.assertEqual(self.placement(client, "imageviewmenu"), (middle_x - 140, centred[1] + height - 60, 280, 50))
        self.assert_placed_as_traced(client, "imageviewmenu")
        self.desktop.screenshot(os.path.join(BUILD_DIR, "e2e-image-viewer-with-menu.png"))
        self.click_menu(client, 3)
        wait_until(lambda: "turnright()" in self.scripts(client, "imgview"), what="the turn in the viewer's page")
        wait_until(lambda: self.pixel(middle_x, middle_y - 80) == MAGENTA and self.pixel(middle_x, middle_y + 80) == GREEN,
                   what="the picture turned right")

        # Dragged by its page with the real pointer, away from the menu's zone.
        self.desktop.run(["xdotool", "mousemove", str(middle_x), str(middle_y - 150)])
        wait_until(lambda: not self.desktop.find_window("^imageviewmenu$"), what="the menu to go")
        self.desktop.run(["xdotool", "mousedown", "1", "mousemove", str(middle_x + 30), str(middle_y - 140),
                          "mousemove", str(middle_x + 60), str(middle_y - 100), "mouseup", "1"])
        moved = (centred[0] + 60, centred[1] + 50, 1000, height)
        wait_until(lambda: self.placement(client, "imgview") == moved, what="the drag")
        self.assert_placed_as_traced(client, "imgview")

        # The menu's close puts the viewer and the menu away.
        self.hover_menu_zone(moved)
        self.click_menu(client, 4)
        wait_until(lambda: not self.desktop.find_window("^imgview$") and not self.desktop.find_window("^imageviewmenu$"),
                   what="the viewer and its menu to close")

        # The same picture again: shown where it was left, the page keeping its picture.
        shows = sum(1 for line in client.trace() if line[:3] == ["window", "show", "imgview"])
        self.desktop.run(["xdotool", "mousemove", str(click_x), str(click_y), "click", "1"])
        wait_until(lambda: sum(1 for line in client.trace() if line[:3] == ["window", "show", "imgview"]) > shows,
                   what="the viewer again")
        self.assertEqual(self.placement(client, "imgview"), moved, "no new place asked for")
        self.assert_placed_as_traced(client, "imgview")
        self.assertEqual(sum(1 for s in self.scripts(client, "imgview") if s.startswith("changeImg(")), 1)

        # Esc puts the viewer away, and the menu with it.
        self.hover_menu_zone(moved)
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window("^imgview$"), "key", "Escape"])
        wait_until(lambda: not self.desktop.find_window("^imgview$") and not self.desktop.find_window("^imageviewmenu$"),
                   what="Esc to close the viewer and its menu")


if __name__ == "__main__":
    unittest.main()
