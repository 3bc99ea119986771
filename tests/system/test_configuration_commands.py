"""`sc`, `dc` and `dl`: a configuration in and out of configuration memory, and what is refused."""

import re
import subprocess

import pytest
from board import BUILD, PROMPT, REPOSITORY, Result
from releases import SAMPLE_CONFIGURATION

# Where the configuration begins in nvram.bin, and the header's word that holds its first free address.
WINDOW = 0x10000
FREE_ADDRESS = WINDOW + 48
BASE = 0x50010000
LOAD_TIME = (4, 12)
HEADER_CRC = (290, 294)
DBASE_ANCHOR = (56, 60)


def configuration(board):
    """The used part of configuration memory, as the board's file holds it."""
    with open(board.directory / "nvram.bin", "rb") as memory:
        memory.seek(FREE_ADDRESS)
        free = int.from_bytes(memory.read(4), "big")
        memory.seek(WINDOW)
        return memory.read(max(free - BASE, 0)) if free > BASE else b""


def without_load_stamp(image):
    """Loading sets the header's time of the load, and so its CRC."""
    return image[:LOAD_TIME[0]] + image[LOAD_TIME[1] : HEADER_CRC[0]] + image[HEADER_CRC[1] :]


def loaded_board(board):
    """The console of the board, with the sample configuration loaded."""
    board.put("/user/device.shx", SAMPLE_CONFIGURATION)
    shell = board.shell()
    assert shell.command("sp").value == 0
    assert shell.command("sc /user/device.shx").value == 0
    assert configuration(board).startswith(b"USED")
    return shell


def test_a_dump_loads_back_as_it_was(board):
    shell = loaded_board(board)
    assert shell.command("dc /ram/device.bin").value == 0
    dump = board.path("/ram/device.bin").read_bytes()
    assert dump == configuration(board)
    shell.power_off()

    with open(board.directory / "nvram.bin", "r+b") as memory:
        memory.seek(WINDOW)
        memory.write(bytes(len(dump)))
    board.put("/user/device.bin", dump)
    shell = board.shell()
    assert shell.command("sp").value == 0
    assert shell.command("sc /user/device.bin").value == 0
    assert without_load_stamp(configuration(board)) == without_load_stamp(dump)
    assert shell.command("cs").value == 0


def records():
    return SAMPLE_CONFIGURATION.read_text().splitlines()


def damaged_record():
    """A record in the middle whose checksum no longer holds."""
    lines = records()
    middle = len(lines) // 2
    digit = lines[middle][20]
    lines[middle] = lines[middle][:20] + ("0" if digit != "0" else "1") + lines[middle][21:]
    return "\r\n".join(lines) + "\r\n"


def first_half():
    lines = records()
    return "\r\n".join(lines[: len(lines) // 2]) + "\r\n"


def damaged_dump(dump):
    return dump[:100] + bytes([dump[100] ^ 0xFF]) + dump[101:]


def system_crc(data):
    """The controller's CRC-32: constant 0xEDD88320, starting from 0, with no final complement."""
    crc = 0
    for byte in data:
        for _ in range(8):
            crc = (crc >> 1) ^ (0xEDD88320 if (crc ^ byte) & 1 else 0)
            byte >>= 1
    return crc


def anchored_at(address):
    """A dump whose table tree begins elsewhere, with its header's CRC made to hold again."""

    def change(dump):
        header = bytearray(dump[:HEADER_CRC[0]])
        header[DBASE_ANCHOR[0] : DBASE_ANCHOR[1]] = address.to_bytes(4, "big")
        return bytes(header) + system_crc(header).to_bytes(4, "big") + dump[HEADER_CRC[1] :]

    return change


def with_parent_outside(dump):
    """A dump in which a child of the root names a parent outside configuration memory, its own checksum renewed."""
    data = bytearray(dump)
    word = lambda offset: int.from_bytes(data[offset : offset + 4], "big")
    root = word(DBASE_ANCHOR[0]) - BASE
    child = next(link for link in (word(root + 4), word(root + 8)) if link) - BASE
    data[child : child + 4] = (0x1000).to_bytes(4, "big")
    data[child + 48 : child + 50] = (sum(data[child : child + 48]) & 0xFFFF).to_bytes(2, "big")
    return bytes(data)


def through_sc(name, content):
    """`content(board, shell)` gives the file to load."""

    def load(board, shell):
        board.put(f"/user/{name}", content(board, shell))
        return shell.command(f"sc /user/{name}")

    return load


def through_rstrcfg(name, content):
    def load(board, shell):
        board.put(f"/user/{name}", content(board, shell))
        return shell.command(f"rstrcfg /user/{name}")

    return load


def through_dl(text):
    def load(board, shell):
        shell.send_line("dl")
        shell.expect("\n")
        shell.send(text)
        printed = shell.expect(PROMPT).replace("\r", "")
        return Result(printed, int(re.findall(r"value = (-?\d+)", printed)[-1]))

    return load


def test_dl_takes_the_records_that_the_tool_sent_ahead_of_its_ctrl_c_and_answers_its_command(board):
    shell = board.shell()
    assert shell.command("sp").value == 0
    shell.send_line("dl")
    shell.expect("\n")
    # All in one burst, so that the records still wait to be read when the Ctrl-C comes.
    shell.send("\r\n".join(records()) + "\r\n\x03d 50010000 50010004\r")
    shell.expect(PROMPT)
    assert configuration(board).startswith(b"USED")
    assert "50010000  55 53 45 44  USED" in shell.command("").output


def dump_of(board, shell):
    assert shell.command("dc /ram/device.bin").value == 0
    return board.path("/ram/device.bin").read_bytes()


LOADS = {
    "sc of records with a damaged one": through_sc("bad.shx", lambda *_: damaged_record().encode()),
    "sc of records cut short": through_sc("short.shx", lambda *_: first_half().encode()),
    "sc of a dump with a damaged byte": through_sc("bad.bin", lambda board, shell: damaged_dump(dump_of(board, shell))),
    "sc of a dump cut short": through_sc("short.bin", lambda board, shell: dump_of(board, shell)[:1000]),
    "sc of a dump whose tables lie outside": through_sc(
        "outside.bin", lambda board, shell: anchored_at(0x60000000)(dump_of(board, shell))
    ),
    "sc of a dump whose tables begin in the heap": through_sc(
        "heap.bin", lambda board, shell: anchored_at(0x50F00000)(dump_of(board, shell))
    ),
    "rstrcfg of a dump whose tables begin in the heap": through_rstrcfg(
        "heap.bin", lambda board, shell: anchored_at(0x50F00000)(dump_of(board, shell))
    ),
    "sc of a dump with a parent outside": through_sc(
        "parent.bin", lambda board, shell: with_parent_outside(dump_of(board, shell))
    ),
    "rstrcfg of a dump with a parent outside": through_rstrcfg(
        "parent.bin", lambda board, shell: with_parent_outside(dump_of(board, shell))
    ),
    "dl of records with a damaged one": through_dl(damaged_record()),
    "dl of records cut short": through_dl(first_half()),
}


@pytest.mark.parametrize("load", LOADS)
def test_a_damaged_configuration_leaves_the_present_one(board, load):
    shell = loaded_board(board)
    before = configuration(board)
    refused = LOADS[load](board, shell)
    assert refused.value != 0, refused.output
    assert configuration(board) == before
    assert shell.command("cs").value == 0
    assert "ERROR" not in shell.command("dir").output


def test_sc_of_several_partitions_rebuilds_the_passwords_where_the_users_are(board, tmp_path):
    shell = loaded_board(board)
    (tmp_path / "two.cfg").write_text(f'partitions 2\ninclude "{REPOSITORY / "examples/sample.cfg"}"\n')
    subprocess.run([BUILD / "tools/make-config", tmp_path / "two.cfg", "-o", board.path("/user/two.shx")], check=True)
    passwords = board.path("/user/Q935SHAD")
    kept = passwords.read_text()
    passwords.write_text(kept + kept.splitlines()[0].replace("viewer", "carol", 1) + "\n")

    assert shell.command("sc /user/two.shx").value == 0
    assert "Velmoris Partition:2" in shell.command("dir").output
    assert passwords.read_text() == kept
    shell.command("cn 1")
    tables = {line.split()[0]: line.split()[1:] for line in shell.command("dir").output.splitlines() if line.strip()}
    assert "Q935SHAD" in tables
    # One record: the state line, the entries and a NUL.
    assert tables["Q935USLG"][1:3] == ["1", str(len("1:\ncarol:Deleted\n") + 1)], tables["Q935USLG"]
