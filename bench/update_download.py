#!/usr/bin/env python3
"""The updater's download of a 64 MiB setup file from a loopback sink beside `curl -o` of the same
file, in one run: several rounds, medians, the throughput ratio, and the updater's peak memory.

    bench/update_download.py [--build build-release] [--rounds 5] [--mib 64]

Each download is timed by the sink itself, from accepting the connection to the client closing it
after the last byte, so the updater's start-up (toolkit, display) is not counted against it. The
updater runs for real on a virtual display of its own and ends by starting the (signed) setup
file, a shell script that exits at once. Its peak resident set (VmHWM) is read from
/proc/<pid>/status every 2 ms: once the body has arrived, and last before the program ends (after
the signature check, which maps the whole file)."""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OWN_DISPLAY = os.path.join(ROOT, "tests", "integration", "x11", "own_display.sh")


class SigningKey:
    """A new Ed25519 key pair that signs as the service does (Ed25519ph), through libsodium itself."""

    def __init__(self):
        self.sodium = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
        if self.sodium.sodium_init() < 0:
            raise RuntimeError("libsodium did not start")
        self.public = ctypes.create_string_buffer(self.sodium.crypto_sign_publickeybytes())
        self.secret = ctypes.create_string_buffer(self.sodium.crypto_sign_secretkeybytes())
        self.sodium.crypto_sign_keypair(self.public, self.secret)

    def public_hex(self):
        return self.public.raw.hex()

    def sign(self, data):
        state = ctypes.create_string_buffer(self.sodium.crypto_sign_statebytes())
        signature = ctypes.create_string_buffer(self.sodium.crypto_sign_bytes())
        self.sodium.crypto_sign_init(state)
        self.sodium.crypto_sign_update(state, data, ctypes.c_ulonglong(len(data)))
        self.sodium.crypto_sign_final_create(state, signature, None, self.secret)
        return signature.raw


class Sink:
    """Answers GET /setup.bin with the file (sendfile) and GET /setup.bin.sig with its signature,
    one thread per connection; records how long each download of the file took."""

    def __init__(self, path, signature):
        self.path, self.signature = path, signature
        self.size = os.path.getsize(path)
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.durations = []
        self.finished = threading.Event()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            connection, _ = self.listener.accept()
            threading.Thread(target=self.serve, args=(connection, time.monotonic()), daemon=True).start()

    def serve(self, connection, accepted):
        with connection:
            head = b""
            while b"\r\n\r\n" not in head:
                piece = connection.recv(4096)
                if not piece:
                    return
                head += piece
            wants_signature = head.split(b" ", 2)[1].endswith(b".sig")
            body_size = len(self.signature) if wants_signature else self.size
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % body_size)
            if wants_signature:
                connection.sendall(self.signature)
                return
            with open(self.path, "rb") as file:
                connection.sendfile(file)
            while connection.recv(65536):  # until the client has read everything and left
                pass
            self.durations.append(time.monotonic() - accepted)
            self.finished.set()

    def timed(self, start):
        """Runs start() and gives the sink's time of the one download it makes."""
        self.finished.clear()
        count = len(self.durations)
        result = start()
        if not self.finished.wait(300) or len(self.durations) != count + 1:
            raise RuntimeError("the download did not finish")
        return self.durations[-1], result


def vm_peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_update(program, url, local_path, env, sink):
    """The updater's VmHWM when the body had arrived, and the last one seen before it ended."""
    process = subprocess.Popen([program, url, local_path], env=env)
    download_peak = overall_peak = 0
    while process.poll() is None:
        # The zombie's status is gone: the last reading before the end stands for the end.
        overall_peak = vm_peak_kib(process.pid) or overall_peak
        if not sink.finished.is_set():
            download_peak = overall_peak
        time.sleep(0.002)
    if process.returncode != 0:
        raise RuntimeError(f"update ended with {process.returncode}")
    return download_peak, overall_peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build-release"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--mib", type=int, default=64)
    args = parser.parse_args()
    if "QUENTA_BENCH_OWN_DISPLAY" not in os.environ:
        os.environ["QUENTA_BENCH_OWN_DISPLAY"] = "1"
        os.execv(OWN_DISPLAY, [OWN_DISPLAY, sys.executable, *sys.argv])

    folder = tempfile.mkdtemp(prefix="quenta-bench-update-")
    try:
        key = SigningKey()
        public_hex = key.public_hex()
        program = os.path.join(folder, "update")
        shutil.copy2(os.path.join(args.build, "src", "updater", "update"), program)
        os.mkdir(os.path.join(folder, "setUp"))
        with open(os.path.join(folder, "deployment.ini"), "w") as settings:
            settings.write(f"update_public_key={public_hex}\n")
        served = os.path.join(folder, "served.bin")
        setup = b"#!/bin/sh\nexit 0\n" + os.urandom(args.mib * 1024 * 1024 - 17)
        with open(served, "wb") as file:
            file.write(setup)
        sink = Sink(served, key.sign(setup))
        del setup
        url = f"http://127.0.0.1:{sink.port}/setup.bin"
        env = dict(os.environ, NO_AT_BRIDGE="1", GDK_BACKEND="x11", QUENTA_TRACE=os.path.join(folder, "trace.txt"))
        for name in ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"):
            env.pop(name, None)

        print(f"load average before: {os.getloadavg()}, {os.cpu_count()} cores")
        update_times, curl_times, download_peaks, process_peaks = [], [], [], []
        for round_number in range(args.rounds):
            local = os.path.join(folder, "setUp", "setup.bin")
            curl_out = os.path.join(folder, "curl.bin")
            runs = [("update", lambda: run_update(program, url, local, env, sink)),
                    ("curl", lambda: subprocess.run(["curl", "-s", "-o", curl_out, url], env=env, check=True))]
            if round_number % 2:
                runs.reverse()
            for name, start in runs:
                seconds, result = sink.timed(start)
                if name == "update":
                    update_times.append(seconds)
                    download_peaks.append(result[0])
                    process_peaks.append(result[1])
                    if os.path.getsize(local) != sink.size:
                        raise RuntimeError("the updater's file is not whole")
                    os.remove(local)
                else:
                    curl_times.append(seconds)
                    os.remove(curl_out)
            print(f"round {round_number + 1}: update {update_times[-1] * 1000:.1f} ms, curl {curl_times[-1] * 1000:.1f} ms, "
                  f"update peak {download_peaks[-1] / 1024:.1f} MiB while downloading, {process_peaks[-1] / 1024:.1f} MiB overall")

        mib = sink.size / (1024 * 1024)
        update_rate = mib / statistics.median(update_times)
        curl_rate = mib / statistics.median(curl_times)
        print(f"median throughput: update {update_rate:.0f} MiB/s, curl -o {curl_rate:.0f} MiB/s, "
              f"ratio {update_rate / curl_rate:.2f} (goal >= 0.9)")
        print(f"update peak resident set: {max(download_peaks) / 1024:.1f} MiB while downloading, "
              f"{max(process_peaks) / 1024:.1f} MiB overall with the signature check (goal < 40 MiB)")
        print(f"load average after: {os.getloadavg()}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
