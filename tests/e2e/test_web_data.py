"""What the client's web views leave on disk for a logged-in user: no address with a session id in
it, folders that only the user may enter, and nothing left of what earlier versions kept in
WebKit's default store."""

import os
import stat
import unittest

from harness import ServiceTest, wait_until

ACCOUNT = "1001"
TITLE = f"PlovexQuenta-{ACCOUNT}"
# Earlier versions let WebKit keep its default store, named after the program, in these folders.
LEFTOVER_STORES = [os.path.join(".cache", "Plovex_Quenta"), os.path.join(".local", "share", "Plovex_Quenta")]
NOT_THE_ENGINES = "Plovex_Quenta"  # a program file, as an installation in that folder would have
# The client's own folders under the cache and data homes, where it keeps its web data now.
WEB_DATA_FOLDERS = [os.path.join(".cache", "quenta"), os.path.join(".local", "share", "quenta")]


def files_under(folder):
    for parent, _, names in os.walk(folder):
        for name in names:
            yield os.path.join(parent, name)


def holds(path, text):
    """Whether the regular file at path holds text; WebKit may remove a journal while we look."""
    try:
        if not stat.S_ISREG(os.lstat(path).st_mode):
            return False
        with open(path, "rb") as f:
            return text in f.read()
    except FileNotFoundError:
        return False


def readable_by_others(home, path):
    """Whether another user could read the file below home, were home open to them as it usually
    is: every folder on the way lets them in and the file lets them read."""
    try:
        folder = os.path.dirname(path)
        while folder != home:
            if not os.lstat(folder).st_mode & stat.S_IXOTH:
                return False
            folder = os.path.dirname(folder)
        return bool(os.lstat(path).st_mode & stat.S_IROTH)
    except FileNotFoundError:
        return False


class WebData(ServiceTest):
    def plant_leftovers(self, home, outside):
        """Fills each leftover store as an earlier version left it: a cache entry with an old session
        id, and a link to a folder of the user's elsewhere where the web engine keeps its storage,
        which must outlive the clean-up. The data store also holds a file that is not the web
        engine's (an installation there, say), which must stay."""
        for store in LEFTOVER_STORES:
            entries = os.path.join(home, store, "WebKitCache", "Version 17", "Records")
            os.makedirs(entries)
            with open(os.path.join(entries, "entry"), "w") as entry:
                entry.write("http://127.0.0.1/chat/main?SS_ID=an-old-session")
            os.symlink(outside, os.path.join(home, store, "storage"))
        with open(os.open(os.path.join(home, LEFTOVER_STORES[1], NOT_THE_ENGINES), os.O_CREAT | os.O_WRONLY, 0o600),
                  "w") as other:
            other.write("kept")

    def log_in_and_poll(self):
        folder = self.desktop.install(service=self.service)
        client = self.start(os.path.join(folder, "Plovex_Quenta"))
        self.log_in(client, ACCOUNT)
        # A few polls of the main page, each a request that carries the session id.
        wait_until(lambda: sum(1 for s in self.scripts(client, TITLE) if s.startswith("ex_syncdata(")) >= 3,
                   what="a few polls")
        return client

    def test_a_logged_in_client_keeps_no_session_id_and_private_folders(self):
        home = self.desktop.env["HOME"]
        outside = os.path.join(self.desktop.root, "kept-elsewhere")
        os.mkdir(outside)
        with open(os.path.join(outside, "file"), "w") as kept:
            kept.write("the user's own file")
        self.plant_leftovers(home, outside)
        # The client's own folder as something else made it, open to others: it is tightened.
        os.makedirs(os.path.join(home, WEB_DATA_FOLDERS[1]))
        os.chmod(os.path.join(home, WEB_DATA_FOLDERS[1]), 0o755)

        self.log_in_and_poll()

        self.assertFalse(os.path.lexists(os.path.join(home, LEFTOVER_STORES[0])), f"{LEFTOVER_STORES[0]} is left over")
        self.assertEqual(os.listdir(os.path.join(home, LEFTOVER_STORES[1])), [NOT_THE_ENGINES],
                         "only the web engine's part of a store goes")
        with open(os.path.join(outside, "file")) as kept:
            self.assertEqual(kept.read(), "the user's own file", "the clean-up followed a link")

        carrying = [path for path in files_under(home) if holds(path, b"SS_ID")]
        self.assertEqual(carrying, [], "files that keep a session id")

        for web_data in WEB_DATA_FOLDERS:
            for folder in (web_data, os.path.join(web_data, "Plovex_Quenta-web")):
                mode = stat.S_IMODE(os.lstat(os.path.join(home, folder)).st_mode)
                self.assertEqual(mode, 0o700, f"{folder} is open to others: {oct(mode)}")
        # Where WebKit keeps the client's data, now or as it did by default.
        readable = [path for folder in WEB_DATA_FOLDERS + LEFTOVER_STORES
                    for path in files_under(os.path.join(home, folder)) if readable_by_others(home, path)]
        self.assertEqual(readable, [], "files another user can read")

    def test_a_link_in_place_of_the_clients_folder_is_never_followed(self):
        """Someone who could put a link there would get the web data; the client keeps none on disk
        then, and still works."""
        home = self.desktop.env["HOME"]
        elsewhere = os.path.join(self.desktop.root, "elsewhere")
        os.mkdir(elsewhere, 0o755)
        os.makedirs(os.path.join(home, ".cache"), exist_ok=True)
        os.symlink(elsewhere, os.path.join(home, WEB_DATA_FOLDERS[0]))

        client = self.log_in_and_poll()
        client.wait_for("browser", "unsafe-folder", os.path.join(home, WEB_DATA_FOLDERS[0], "Plovex_Quenta-web"))
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(stat.S_IMODE(os.stat(elsewhere).st_mode), 0o755)

if __name__ == "__main__":
    unittest.main()
