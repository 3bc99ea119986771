"""Receiving 8 MB by ZMODEM: the board's `rz` against that of lrzsz, each on a line like a real one."""

import random
import statistics
import sys
import tempfile
from pathlib import Path

import measure
import zmodem
from board import CONSOLE_BAUD, PROMPT, Board

# The console's character: a start bit, eight data bits and a stop bit.
BITS_PER_CHARACTER = 10
# Each round runs both receivers one after the other, so that a change of the machine's load falls on both alike.
ROUNDS = 7


def to_lrzsz(image, directory):
    """`rz` on a terminal of its own, joined to that of `sz` by the same cable as the board's console."""
    with zmodem.on_own_terminal(["rz", "--quiet", "--overwrite"], cwd=directory) as (line, _):
        return measure.seconds_of(lambda: send(image, line))


def to_board(image, console):
    """The seconds that the board's `rz` took, and those that what it sent back takes on its console's line.

    The cable brings the file faster than any line would, but the board's answers, an XON behind each subpacket among
    them, leave at the console's rate: a receiver that answers so cannot end sooner.
    """
    runs = []
    seconds = measure.seconds_of(lambda: runs.append(send(image, console.stream.child_fd)))
    if PROMPT.encode() not in runs[0].heard:
        console.expect(PROMPT)
    return seconds, runs[0].sent_back * BITS_PER_CHARACTER / CONSOLE_BAUD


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
        ours, lines, theirs = [], [], []
        try:
            console = board.shell()
            for _ in range(ROUNDS):
                seconds, line = to_board(image, console)
                ours.append(seconds)
                lines.append(line)
                theirs.append(to_lrzsz(image, board.directory))
            assert board.path("/ram/IMAGE.BIN").read_bytes() == image.read_bytes()
        finally:
            board.close()
        assert (board.directory / "image.bin").read_bytes() == image.read_bytes()
    # The reference is lrzsz's time, or the line's for the board's answers where that is longer.
    references = [max(reference, line) for reference, line in zip(theirs, lines)]
    ratios = [mine / reference for mine, reference in zip(ours, references)]
    print("the board's answers take", f"{statistics.median(lines):.3f} s on the line", file=sys.stderr)
    print("ZMODEM rounds' ratios:", " ".join(f"{each:.2f}" for each in ratios), file=sys.stderr)
    ratio = statistics.median(ratios)
    return measure.report("receiving 8 MB by ZMODEM", statistics.median(ours), "lrzsz's rz or the answers' line",
                          statistics.median(references), 1.5, ratio=ratio)


sys.exit(0 if main() else 1)
