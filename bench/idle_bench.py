"""The processor time of a board whose applications run, with a user at the main menu who does nothing."""

import sys
import tempfile
import time
from pathlib import Path

import measure
from board import Board
from menus_terminal import SAMPLE_APPLICATION, serial_menus
from ssh import SshBoard

SECONDS = 10
SHARE_OF_A_CORE = 0.03


def processor_seconds(pid):
    """Of a process and its descendants."""
    total = 0
    for thread in Path(f"/proc/{pid}/task").iterdir():
        total += int((thread / "schedstat").read_text().split()[0]) / 1e9
        total += sum(processor_seconds(child) for child in (thread / "children").read_text().split())
    return total


def main():
    with tempfile.TemporaryDirectory() as name:
        board = Board.from_factory(Path(name) / "board").deliver()
        try:
            server = SshBoard(board)
            ports = f"{server.menus_port},{server.shell_port}"
            pid = board.applications("--module", SAMPLE_APPLICATION, "--ssh-ports", ports, fast=False).stream.pid
            serial_menus(board).log_in()
            before = processor_seconds(pid)
            elapsed = measure.seconds_of(lambda: time.sleep(SECONDS))
            used = processor_seconds(pid) - before
        finally:
            board.close()
    return measure.report("an idle board's processor time", used, "the time that passed", elapsed, SHARE_OF_A_CORE)


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
