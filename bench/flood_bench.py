"""The share of the processor that a busy application keeps while logged-in sessions flood the board with keys: over
SSH a shell repeating `i` and two sessions of the menus redrawing their screen on Ctrl-R, and the menus on a serial
port at its fastest doing the same, each as fast as the line takes it. The reference is the same application alone,
in the same run."""

import os
import sys
import tempfile
import threading
import time
from pathlib import Path

import pexpect

import measure
from board import BUILD, Board
from menus_terminal import SAMPLE_APPLICATION, configure, ctrl, serial_menus, ssh_menus
from ssh import SshBoard

RUNAWAY = BUILD / "tests" / "test_runaway.out"
SECONDS = 10
# It keeps at least three quarters of the processor.
LIMIT = 1 / 0.75


class Flood:
    """A client that logs in and then sends the same keys until it is stopped, throwing its output away."""

    def __init__(self, client, keys):
        self.client = client
        self.fd = self.client.stream.child_fd
        self.keys = keys * 256
        self.stopped = threading.Event()

    def start(self):
        threading.Thread(target=self._drain, daemon=True).start()
        threading.Thread(target=self._send, daemon=True).start()

    def _drain(self):
        try:
            while os.read(self.fd, 65536) and not self.stopped.is_set():
                pass
        except OSError:
            pass

    def _send(self):
        try:
            while not self.stopped.is_set():
                os.write(self.fd, self.keys)
        except OSError:
            pass

    def stop(self):
        self.stopped.set()
        if self.client.stream.closed:
            return
        # A client that is a process of its own is ended with it; a serial port's terminal is only closed.
        if isinstance(self.client.stream, pexpect.spawn):
            self.client.stream.close(force=True)
        else:
            self.client.stream.close()


def turns_in(call, seconds):
    """Of the busy application, per second."""
    before, start = call("runawayTurns").value, time.monotonic()
    time.sleep(seconds)
    return ((call("runawayTurns").value - before) % 2**32) / (time.monotonic() - start)


def main():
    with tempfile.TemporaryDirectory() as name:
        board = Board.from_factory(Path(name) / "board").deliver()
        floods = []
        try:
            server = SshBoard(board)
            ports = f"{server.menus_port},{server.shell_port}"
            configure(board)
            modules = ("--module", SAMPLE_APPLICATION, "--module", RUNAWAY)
            server.console = board.applications(*modules, "--ssh-ports", ports, fast=False)
            call = server.console.c_shell()
            floods = [Flood(server.shell("admin"), b"i\r")]
            floods += [Flood(ssh_menus(server, user).terminal, ctrl("R").encode()) for user in ("viewer", "service")]
            floods.append(Flood(serial_menus(board).log_in("viewer").terminal, ctrl("R").encode()))
            for flood in floods:
                flood.start()
            call("runawayHeld = 1")
            flooded = turns_in(call, SECONDS)
            for flood in floods:
                flood.stop()
            alone = turns_in(call, SECONDS)
            call("runawayHeld = 0")
        finally:
            for flood in floods:
                flood.stop()
            board.close()
    print(f"a busy application keeps {100 * flooded / alone:.0f}% of what it gets alone", file=sys.stderr)
    return measure.report("a busy application's turns alone", alone, "beside four sessions flooding", flooded, LIMIT,
                          unit="/s")


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
