"""The sample application, loaded beside the module and started with WIN."""

import re
import struct
import time

from board import BUILD, TIMEOUT

EXAMPLES = BUILD / "examples"


def table_bytes(console, name):
    """A table's records, as the shell's memory dump shows them."""
    found = re.search(r"(\d+) records starting at (0x\w+), size:(\d+)", console.command(f"ft {name}").output)
    start, size = int(found[2], 16), int(found[1]) * int(found[3])
    dump = console.command(f"d /b {start:x} {start + size:x}").output
    return bytes.fromhex("".join(re.findall(r"^[0-9A-F]{8}  (.{48})", dump, re.MULTILINE)))


def test_it_brings_its_points_on_line_and_keeps_changing_some(board):
    board.put("/user/device.shx", EXAMPLES / "device.shx")
    console = board.applications("--module", EXAMPLES / "sample_application.out")

    processes = console.command("qp").output
    assert all(name in processes for name in ["WIN+", "Q926-W-00", "Q926-0-02", "Q926-0-03", "SMPL"])
    analog_inputs = list(struct.iter_unpack(">Hh8x", table_bytes(console, "PLEXAR_4")))
    assert analog_inputs[:3] == [(1, 11000), (1, 5), (1, 42)]

    counters = table_bytes(console, "PLEXAR_3")
    deadline = time.monotonic() + TIMEOUT
    while table_bytes(console, "PLEXAR_3") == counters:
        assert time.monotonic() < deadline, "the energy counter stands still"
