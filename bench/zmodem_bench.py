"""Receiving 8 MB by ZMODEM: the board's `rz` against that of lrzsz, each on a line like a real one."""

import random
import statistics
import sys
import tempfile
from pathlib import Path

import measure
import zmodem
from board import PROMPT, Board

# Each round runs both receivers one after the other, so that a change of the machine's load falls on both alike.
ROUNDS = 7


def to_lrzsz(image, directory):
    """`rz` on a terminal of its own, joined to that of `sz` by the same cable as the board's console."""
    with zmodem.on_own_terminal(["rz", "--quiet", "--overwrite"], cwd=directory) as (line, _):
        return measure.seconds_of(lambda: send(image, line))


def to_board(image, console):
    runs = []
    seconds = measure.seconds_of(lambda: runs.append(send(image, console.stream.child_fd)))
    if PROMPT.encode() not in runs[0].heard:
        console.expect(PROMPT)
    return seconds


def send(image, line):
    # The board's receiver has the 16-bit CRC only.
    run = zmodem.joined(["sz", "--quiet", "--16-bit-crc", image], line)
    assert run.code == 0, run.said
    return run


def main():
    with tempfile.TemporaryDirectory() as name:
        image = Path(name) / "image.bin"
        image.write_bytes(random.Random(1).randbytes(8_000_000))
        board = Board.from_factory(Path(name) / "board").deliver()
        ours, theirs = [], []
        try:
            console = board.shell()
            for _ in range(ROUNDS):
                ours.append(to_board(image, console))
                theirs.append(to_lrzsz(image, board.directory))
            assert board.path("/ram/IMAGE.BIN").read_bytes() == image.read_bytes()
        finally:
            board.close()
        assert (board.directory / "image.bin").read_bytes() == image.read_bytes()
    ratios = [mine / reference for mine, reference in zip(ours, theirs)]
    print("ZMODEM rounds' ratios:", " ".join(f"{each:.2f}" for each in ratios), file=sys.stderr)
    ratio = statistics.median(ratios)
    return measure.report("receiving 8 MB by ZMODEM", statistics.median(ours), "lrzsz's rz", statistics.median(theirs),
                          1.5, ratio=ratio)


sys.exit(0 if main() else 1)
