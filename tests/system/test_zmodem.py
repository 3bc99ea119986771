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


def test_a_transfer_with_damaged_bytes_recovers(board, shell, image):
    damage = [50_000, 400_000, 900_000]

    def noisy(offset, data):
        if damage and offset > damage[0] and len(data) > 100:
            damage.pop(0)
            return data[:50] + bytes([data[50] ^ 0x04]) + data[51:]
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
