"""Receiving 8 MB on a pseudo terminal: the board's `rz` against that of lrzsz."""

import os
import random
import subprocess
import sys
import tempfile
import tty
from pathlib import Path

import measure
from board import PROMPT, Board

ROUNDS = 3


def send(image, line):
    # The board's receiver has the 16-bit CRC only.
    subprocess.run(["sz", "--quiet", "--16-bit-crc", image], stdin=line, stdout=line, check=True)


def to_lrzsz(image, directory):
    line, far_end = os.openpty()
    tty.setraw(far_end)
    with subprocess.Popen(["rz", "--quiet", "--overwrite"], stdin=far_end, stdout=far_end, cwd=directory):
        return measure.seconds_of(lambda: send(image, line))


def to_board(image, console):
    seconds = measure.seconds_of(lambda: send(image, console.stream.child_fd))
    console.expect(PROMPT)
    return seconds


def main():
    with tempfile.TemporaryDirectory() as name:
        image = Path(name) / "image.bin"
        image.write_bytes(random.Random(1).randbytes(8_000_000))
        board = Board.from_factory(Path(name) / "board").deliver()
        try:
            console = board.shell()
            ours = min(to_board(image, console) for _ in range(ROUNDS))
            assert board.path("/ram/IMAGE.BIN").read_bytes() == image.read_bytes()
        finally:
            board.close()
        theirs = min(to_lrzsz(image, board.directory) for _ in range(ROUNDS))
    return measure.report("receiving 8 MB by ZMODEM", ours, "lrzsz's rz", theirs, 1.5)


sys.exit(0 if main() else 1)
