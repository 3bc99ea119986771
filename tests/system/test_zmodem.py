"""Files sent with the real `sz` to `rz` on the board's console."""

import random
import re
import signal
import subprocess
import tempfile

import pytest
import zmodem
from board import CONSOLE_BAUD, PROMPT, TIMEOUT

MEGABYTE = random.Random(1).randbytes(1_000_000)
# What rz says when an engineer typed it. The sender starts once all of it has come, as the engineer's does: one that
# read the rest of the line would take its "C" for a YMODEM receiver's request, and fall back to YMODEM.
WAITING = 'You have 20 seconds to begin transmission ("Ctrl-C" to cancel)\r\n'
# A fast console, and the factory's 9600 baud, at which the board's own frames take their time on the line.
CONSOLE_RATES = pytest.mark.parametrize("console_baud", [CONSOLE_BAUD, None], ids=["fast", "9600"])


@pytest.fixture
def image(tmp_path):
    path = tmp_path / "image.bin"
    path.write_bytes(MEGABYTE)
    return path


def received(board):
    return {path.name.upper(): path.read_bytes() for path in board.path("/ram").iterdir() if path.is_file()}


@CONSOLE_RATES
@pytest.mark.parametrize("options", [[], ["--escape"], ["--windowsize=4096"]])
def test_files_arrive_whole_and_the_prompt_works_afterwards(board, shell, image, options):
    empty = image.with_name("empty")
    empty.touch()
    assert zmodem.send(shell, *options, image, empty) == 0
    assert received(board) == {"IMAGE.BIN": MEGABYTE, "EMPTY": b""}
    assert shell.command("ac").value == 2


@pytest.mark.parametrize("options", [[], ["--escape"]])
@pytest.mark.parametrize(
    "port, console_baud",
    [(None, CONSOLE_BAUD), (None, None), (1, CONSOLE_BAUD)],
    ids=["console", "9600 console", "COM1"],
)
def test_a_sender_started_as_soon_as_rz_waits_is_served_at_once(board, shell, image, port, options):
    line = board.attach(f"COM{port}") if port else shell
    shell.send_line("rz /v1" + (f" /t{port}" if port else ""))
    shell.expect(WAITING)
    before_the_file = bytearray()

    def watch(offset, data):
        if b"*\x18A" not in before_the_file:
            before_the_file.extend(data)
        return data

    run = zmodem.sender(line, *options, image, alter=watch, shell=shell)
    assert run.code == 0 and "skipped" not in run.said, run.said
    # A sender that was not heard asks again.
    assert before_the_file.count(b"**\x18B00") == 1
    assert received(board) == {"IMAGE.BIN": MEGABYTE}


def damaged(byte):
    """The byte with a bit flipped, but never into an XON or XOFF. The board's terminal would take either as flow
    control, as on any line with XON/XOFF (docs/serial.md), and an XOFF holds back its answers for good."""
    flipped = byte ^ 0x04
    return byte ^ 0x08 if flipped & 0x7F in (0x11, 0x13) else flipped


def test_a_transfer_with_damaged_bytes_recovers(board, shell, image):
    damage = [50_000, 400_000, 900_000]

    def noisy(offset, data):
        if damage and offset > damage[0] and len(data) > 100:
            damage.pop(0)
            return data[:50] + bytes([damaged(data[50])]) + data[51:]
        return data

    assert zmodem.send(shell, image, alter=noisy) == 0
    assert not damage
    assert received(board) == {"IMAGE.BIN": MEGABYTE}


def test_a_name_cannot_leave_the_ram_disk(board, shell, image, monkeypatch):
    (image.parent / "deep").mkdir()
    monkeypatch.chdir(image.parent / "deep")
    assert zmodem.send(shell, "--full-path", "../image.bin") == 0
    assert list(received(board)) == ["IMAGE.BIN"]


def test_a_refused_file_stops_the_sender(board, shell, image):
    assert zmodem.send(shell, image.rename(image.with_suffix(".zlb"))) != 0
    assert received(board) == {}
    assert shell.command("ac").value == 2


@CONSOLE_RATES
@pytest.mark.parametrize("typed", ["", "rz /v1"])
def test_a_sender_that_goes_away_fails_the_transfer_and_leaves_the_earlier_file(board, shell, image, typed):
    earlier = image.with_name("earlier") / "image.bin"
    earlier.parent.mkdir()
    earlier.write_bytes(b"the earlier one")
    assert zmodem.send(shell, earlier) == 0
    if typed:
        shell.send_line(typed)
        shell.expect(WAITING)

    with zmodem.on_own_terminal(["sz", "--quiet", image]) as (own, program):

        def cut(offset, data):
            if offset > 300_000:
                program.kill()
            return data

        zmodem.Cable(shell.stream.child_fd, own, cut).carry()
    shell.expect("ERROR: The ZMODEM transfer failed; the received /ram/IMAGE.BIN was not kept, and the earlier "
                 "/ram/IMAGE.BIN is as it was.")
    shell.expect("value = 10")
    shell.expect(PROMPT)
    assert received(board) == {"IMAGE.BIN": b"the earlier one"}
    assert shell.command("ac").value == 2


def test_a_transfer_on_a_port_costs_no_look_for_the_far_end_at_each_write(board, shell, image):
    """The far end's presence is looked for when it can have changed (a hang-up, the regular look), not for each of
    the receiver's writes, which are one character each. A look is a poll of the host's terminal."""
    line = board.attach("COM1")
    powered = subprocess.check_output(["pgrep", "-P", str(shell.stream.pid)], text=True).split()[0]
    shell.send_line("rz /t1")
    shell.expect(WAITING)
    with tempfile.NamedTemporaryFile() as counts:
        tracer = subprocess.Popen(["strace", "-c", "-f", "-e", "trace=poll,write", "-o", counts.name, "-p", powered],
                                  stderr=subprocess.DEVNULL)
        try:
            run = zmodem.sender(line, image, shell=shell)
        finally:
            tracer.send_signal(signal.SIGINT)
            tracer.wait(TIMEOUT)
        summary = counts.read().decode()
    assert run.code == 0, run.said
    assert received(board) == {"IMAGE.BIN": MEGABYTE}
    row = r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)$"
    calls = {name: int(count) for count, name in re.findall(row, summary, re.MULTILINE)}
    assert calls.get("write", 0) > 0, summary
    # About 1,400 before, one for each of the receiver's writes.
    assert calls.get("poll", 0) < 250, summary


def test_a_part_takes_a_name_that_no_file_has(board, shell, tmp_path):
    """Such as a file of the user's, or one that came earlier in the same batch, called as the part would be."""
    board.put("/ram/B.PART", b"the user's own")
    sent = {"a.part": b"came first", "a": b"came next", "b": b"a new one"}
    for name, content in sent.items():
        (tmp_path / name).write_bytes(content)
    assert zmodem.send(shell, *(tmp_path / name for name in sent)) == 0
    assert received(board) == {name.upper(): content for name, content in sent.items()} | {"B.PART": b"the user's own"}


def test_a_name_as_long_as_the_ram_disk_takes_arrives_whole(board, shell, tmp_path):
    longest = tmp_path / ("n" * 255)
    longest.write_bytes(b"a long name")
    assert zmodem.send(shell, longest) == 0
    assert received(board) == {"N" * 255: b"a long name"}


def test_a_ram_disk_that_fills_fails_the_file_keeps_the_one_before_and_tells_why(ssh, tmp_path):
    ssh.board.set("ram.capacity", len(MEGABYTE) // 2)
    shell = ssh.power_on().console
    small, big = tmp_path / "small", tmp_path / "big"
    small.write_bytes(b"it fits")
    big.write_bytes(MEGABYTE)
    with zmodem.on_own_terminal(["sz", "--quiet", small, big]) as (own, _):
        zmodem.Cable(shell.stream.child_fd, own).carry()
    shell.expect("ERROR: The ZMODEM transfer failed; /ram/BIG was not kept.")
    shell.expect("value = 10")
    shell.expect(PROMPT)
    assert received(ssh.board) == {"SMALL": b"it fits"}
    log = shell.command("el").output
    assert "ZModem: Writing /ram/BIG.PART failed: No space left on device" in log
    assert log.count("ZModem: Download failed") == 1
