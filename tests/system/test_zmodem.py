"""Files sent with the real `sz` to `rz` on the board's console."""

import random

import pytest
import zmodem

MEGABYTE = random.Random(1).randbytes(1_000_000)


@pytest.fixture
def image(tmp_path):
    path = tmp_path / "image.bin"
    path.write_bytes(MEGABYTE)
    return path


def received(board):
    return {path.name.upper(): path.read_bytes() for path in board.path("/ram").iterdir() if path.is_file()}


@pytest.mark.parametrize("options", [[], ["--escape"], ["--windowsize=4096"]])
def test_files_arrive_whole_and_the_prompt_works_afterwards(board, shell, image, options):
    empty = image.with_name("empty")
    empty.touch()
    assert zmodem.send(shell, *options, image, empty) == 0
    assert received(board) == {"IMAGE.BIN": MEGABYTE, "EMPTY": b""}
    assert shell.command("ac").value == 2


@pytest.mark.parametrize("options", [[], ["--escape"]])
@pytest.mark.parametrize("port", [None, 1])
def test_a_sender_started_as_soon_as_rz_waits_is_served_at_once(board, shell, image, port, options):
    line = board.attach(f"COM{port}") if port else shell
    shell.send_line("rz /v1" + (f" /t{port}" if port else ""))
    shell.expect("You have 20 seconds to begin transmission")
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
