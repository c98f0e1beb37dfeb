"""Helpers of the network tests: temporary games, a free port, the program
run headless in the background, and waiting for its server."""

import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time


class Workspace:
    def __init__(self, name):
        self.root = tempfile.mkdtemp(prefix="velmora-%s-" % name)
        self.env = dict(os.environ)
        self.env["XDG_RUNTIME_DIR"] = self.make_dir("runtime")
        self.env["XDG_DATA_HOME"] = self.make_dir("data")
        self.env["SDL_VIDEODRIVER"] = "dummy"
        self.env["SDL_AUDIODRIVER"] = "dummy"
        # A debugger channel of this run's own.
        self.env["VELMORA_DEBUG_CHANNEL"] = "test-%d-%s" % (os.getpid(), name)

    def make_dir(self, *parts):
        path = os.path.join(self.root, *parts)
        os.makedirs(path, exist_ok=True)
        return path

    def write(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        return path

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def free_port():
    """A port in the debug server's range that nothing listens on now."""
    for _ in range(200):
        port = random.randint(20000, 32000)
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            try:
                probe.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise RuntimeError("no free port")


def start_game(program, workspace, game, frames, extra=()):
    args = [program, "--headless", "--frames", str(frames), *extra, game]
    return subprocess.Popen(args, env=workspace.env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def wait_for_port(port, process, host="127.0.0.1", seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError("the game ended early: %r" % (process.communicate(),))
        try:
            with socket.create_connection((host, port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("the game's server did not come up on port %d" % port)


def stop(process):
    if process.poll() is None:
        process.terminate()
    try:
        return process.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.communicate()


def listening_addresses(port):
    """The local addresses of the TCP sockets listening on the port."""
    found = []
    for table, family in (("/proc/net/tcp", 4), ("/proc/net/tcp6", 6)):
        try:
            lines = open(table).read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            address, port_hex = fields[1].split(":")
            if int(port_hex, 16) == port and fields[3] == "0A":
                found.append((family, address))
    return found


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)
