"""The firmware and volume commands under a power cut, at one change to storage after the other."""

import io

import pexpect
import pytest
import zmodem
from board import INSTALLER, KERNEL, POWER_CUT, with_trailer
from releases import booting_bank, make_release

pytestmark = pytest.mark.sweep

# The sweep is divided into parts that can run side by side.
PARTS = 4
# Paired, and able to run on HRFS, so that "fs /f" may reformat /tffs0 under it.
PAIRED_FOR_HRFS = 0x12
FIRMWARE = ("vxWorks", "appl.out")
JOURNAL = "/user/ChangeLog.txt"
COMMANDS = ["sp", "cf", "commit /y", "revert /y", "fs /f"]


@pytest.fixture(scope="module")
def sent(tmp_path_factory):
    """A release's kernel, and the module as its application, so that a board that starts it finishes its journal.
    The module's own trailer says that it runs on HRFS."""
    release = make_release(tmp_path_factory.mktemp("release"), 20_000)
    files = release / "sent"
    files.mkdir()
    (files / "vxWorks").write_bytes(with_trailer((release / "vxWorks").read_bytes(), KERNEL, PAIRED_FOR_HRFS))
    (files / "appl.out").write_bytes(INSTALLER.read_bytes())
    return files


def pair_of(board, bank):
    return tuple(board.path(f"{bank}/{name}").read_bytes() for name in FIRMWARE)


def carry_through(board, sent, *options):
    """Runs a board to the shell and through the commands. Returns its exit code, also when the power was cut, and
    what the console showed last."""
    console = board.run("--shell", *options)
    console.stream.logfile_read = io.StringIO()
    try:
        console.enter_shell()
        assert zmodem.send(console, *(sent / name for name in FIRMWARE)) == 0
        for command in COMMANDS:
            assert console.command(command).value == 0, command
    except (AssertionError, OSError):
        # Only the end of the run explains a failure here.
        if console.stream.expect([pexpect.EOF, pexpect.TIMEOUT], timeout=10) != 0:
            raise
        return console.wait(), console.stream.logfile_read.getvalue()
    assert "Format:VNCIO" in console.command("fs").output.split("/user")[0]
    console.power_off()
    return 0, ""


def assert_a_whole_pair_boots(board, pairs):
    bank = booting_bank(board)
    assert bank, "nothing boots"
    assert pair_of(board, bank) in pairs, f"{bank} holds half of each release"


@pytest.mark.parametrize("part", range(PARTS))
def test_after_a_power_cut_in_cf_commit_revert_or_fs_a_whole_pair_boots(board, sent, part):
    pairs = {pair_of(board, bank) for bank in ("/tffs0/primary", "/tffs0/secondary")}
    pairs.add(tuple((sent / name).read_bytes() for name in FIRMWARE))
    change, cuts = 1 + part, 0
    while True:
        copy = board.copy("cut")
        code, output = carry_through(copy, sent, "--cut-power-at", change)
        if code != POWER_CUT:
            break
        try:
            assert_a_whole_pair_boots(copy, pairs)
            if copy.path(JOURNAL).exists() or copy.path(JOURNAL + ".new").exists():
                # The next start finishes what "fs /f" left, and still finds a pair.
                copy.shell().power_off()
                assert_a_whole_pair_boots(copy, pairs)
                assert not copy.path(JOURNAL).exists()
                assert not copy.path(JOURNAL + ".new").exists()
        except AssertionError as failure:
            raise AssertionError(f"after --cut-power-at {change}, in {copy.directory}:\n{output[-2000:]}") from failure
        cuts += 1
        change += PARTS
    assert code == 0 and cuts > 10, f"the sweep ended after {cuts} cuts:\n{output[-2000:]}"
