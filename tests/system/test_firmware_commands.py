"""A release carried through the shell: received with `rz`, then `cf`, `commit`, `revert`, `ch` and `md5 /a`."""

import hashlib
import signal
import subprocess
import time

import pytest
import zmodem
from board import APPLICATION, KERNEL, PACKAGE, PROMPT, TIMEOUT, with_trailer
from releases import FLASH_PLACES, booting_bank, files_below, make_release

# The shell's items for compressed members, and the recovery image, which has none.
MANIFEST = """\
bootrom.Z=bootrom.bin.ZLB, version=1.5/1
brax.Z=brax.bin.ZLB, version=1.0.633-0002
pmcfpga.Z=pmc_fpga.xsvf.ZLB, version=2.8
eri=eri.uImage, version=v131_0304_54_15
"""
TRAILER = 62
COMPRESSED = ["bootrom.bin", "brax.bin", "pmc_fpga.xsvf"]
MEMBERS = ["manifest", *(f"{name}.ZLB" for name in COMPRESSED), "eri.uImage"]


def damaged(content):
    """The same length, with one byte before the trailer changed: only the digest can tell."""
    middle = (len(content) - TRAILER) // 2
    return content[:middle] + bytes([content[middle] ^ 0x20]) + content[middle + 1 :]


@pytest.fixture(scope="module")
def delivery(tmp_path_factory):
    """The files that an engineer sends: the release's kernel and application, and a package that `tar` and `gzip`
    made of its images."""
    release = make_release(tmp_path_factory.mktemp("release"), 20_000)
    for name in COMPRESSED:
        with open(release / f"{name}.ZLB", "wb") as packed:
            subprocess.run(["gzip", "-9", "--no-name", "--stdout", release / name], stdout=packed, check=True)
    (release / "manifest").write_text(MANIFEST)
    archive = subprocess.run(["tar", "--format=ustar", "-cf", "-", *MEMBERS], cwd=release, capture_output=True, check=True)

    files = release / "sent"
    files.mkdir()
    for name, file_type in ("vxWorks", KERNEL), ("appl.out", APPLICATION):
        (files / name).write_bytes(with_trailer((release / name).read_bytes(), file_type))
    (files / "hsp.tar").write_bytes(with_trailer(archive.stdout, PACKAGE))
    return files


def send(shell, *paths):
    assert zmodem.send(shell, *paths) == 0


def flash_image(board, device):
    path = board.directory / device
    return path.read_bytes() if path.exists() else None


def flash_holds(board, release):
    for member, (device, offset) in FLASH_PLACES.items():
        image = (release / member).read_bytes()
        with open(board.directory / device, "rb") as flash:
            flash.seek(offset)
            if flash.read(len(image)) != image:
                return False
    return True


def test_a_release_goes_from_rz_through_cf_md5_commit_revert_and_ch(board, shell, delivery):
    factory = files_below(board.path("/tffs0/primary"))
    send(shell, delivery / "vxWorks", delivery / "appl.out", delivery / "hsp.tar")
    assert shell.command("sp").value == 0

    assert shell.command("cf").value == 0
    new = {name: (delivery / name).read_bytes() for name in ("vxWorks", "appl.out")}
    assert files_below(board.path("/tffs0/primary")) == new
    assert files_below(board.path("/tffs0/secondary")) == factory

    # No package has been kept yet, so only the four firmware files verify.
    checked = shell.command("md5 /a").output
    assert checked.count("MD5 Data Block verified:") == 4
    for name, content in new.items():
        assert f"MD5:{hashlib.md5(content[:-62]).hexdigest()}" in checked, name

    assert shell.command("commit", ("<yes,no>:", "yes")).value == 0
    assert files_below(board.path("/tffs0/secondary")) == new
    board.path("/tffs0/primary/vxWorks").unlink()
    assert shell.command("revert /y").value == 0
    assert files_below(board.path("/tffs0/primary")) == new

    shell.send_line("ch")
    assert shell.wait() == 0
    assert shell.rest.count("Operation status:OK") == 4 and "Rebooting..." in shell.rest
    assert "\b\b100\nSwapping directories..." in shell.rest.replace("\r", "")
    assert "Booting /tffs0/primary (BSP 1.8/0, boot ROM 1.5/1)" in shell.rest
    assert flash_holds(board, delivery.parent)
    assert b"AUTOBOOT_WARM_CMD_02=bootm cf000000\0" in (board.directory / "eeprom.bin").read_bytes()
    assert board.path("/tffs0/HSP_Primary/hsp.tar").read_bytes() == (delivery / "hsp.tar").read_bytes()


def test_commit_and_revert_ask_first(board, shell):
    before = files_below(board.path("/tffs0"))
    for command in "commit", "revert":
        assert "\nCanceled\n" in shell.command(command, ("<yes,no>:", "no")).output
    assert files_below(board.path("/tffs0")) == before


def damage_sent(board, shell, delivery, name):
    """Sends a release of which one file was damaged on the way."""
    paths = {each: delivery / each for each in ("vxWorks", "appl.out", "hsp.tar")}
    paths[name] = board.directory.parent / name
    paths[name].write_bytes(damaged((delivery / name).read_bytes()))
    send(shell, *paths.values())


def damage_installed(board, path):
    board.put(path, damaged(board.path(path).read_bytes()))


# For each step: what damages a file, the command, and the text with which it refuses.
STEPS = {
    "cf with a damaged kernel": (
        lambda board, shell, delivery: damage_sent(board, shell, delivery, "vxWorks"),
        "cf",
        "MD5 verification failed for '/ram/vxWorks' - Not copied",
    ),
    "commit of a damaged primary": (
        lambda board, shell, delivery: damage_installed(board, "/tffs0/primary/appl.out"),
        "commit /y",
        "MD5 verification failed for '/tffs0/primary/appl.out' - Not copied",
    ),
    "revert of a damaged secondary": (
        lambda board, shell, delivery: damage_installed(board, "/tffs0/secondary/vxWorks"),
        "revert /y",
        "MD5 verification failed for '/tffs0/secondary/vxWorks' - Not copied",
    ),
    "md5 /a with a damaged secondary": (
        lambda board, shell, delivery: damage_installed(board, "/tffs0/secondary/appl.out"),
        "md5 /a",
        "4) Checking '/tffs0/secondary/appl.out' ...\nERROR: MD5 digest mismatch",
    ),
    "ch with a damaged package": (
        lambda board, shell, delivery: damage_sent(board, shell, delivery, "hsp.tar"),
        "ch",
        "MD5 check is invalid: '/ram/hsp.tar'",
    ),
}


@pytest.mark.parametrize("step", STEPS)
def test_a_damaged_file_is_refused_and_the_board_still_boots(board, shell, delivery, step):
    damage, command, complaint = STEPS[step]
    damage(board, shell, delivery)
    banks = {bank: files_below(board.path(bank)) for bank in ("/tffs0/primary", "/tffs0/secondary")}
    flash = {device: flash_image(board, device) for device, _ in FLASH_PLACES.values()}
    assert shell.command("sp").value == 0

    refused = shell.command(command)
    assert refused.value != 0 and complaint in refused.output, refused.output
    assert {bank: files_below(board.path(bank)) for bank in banks} == banks
    assert {device: flash_image(board, device) for device in flash} == flash
    assert not board.path("/tffs0/HSP_Primary/hsp.tar").exists()
    shell.power_off()
    assert booting_bank(board)


BUSY = "ERROR: Another session is changing the firmware - nothing done."


def busy(terminal, line):
    result = terminal.command(line)
    return BUSY in result.output and result.value == 28


def test_one_session_at_a_time_changes_the_firmware(ssh):
    """A command holds the banks from its question on, so the other session's commands come while it is certainly at
    work. They are refused until it ends: answered, aborted, or with its client killed."""
    ssh.power_on()
    console, admin = ssh.console, ssh.shell("admin")
    before = files_below(ssh.board.path("/tffs0"))

    console.send_line("revert")
    console.expect("<yes,no>:")
    writers = ("ul /c /ram/eri.img", "dc /ram/eri.bin")
    assert [line for line in ("md5 /s", "md5 /r", "md5 /b", "commit /y", "cf", *writers) if not busy(admin, line)] == []
    assert files_below(ssh.board.path("/tffs0")) == before
    console.send_line("yes")
    assert "value = 0" in console.expect(PROMPT)
    assert files_below(ssh.board.path("/tffs0/primary")) == files_below(ssh.board.path("/tffs0/secondary"))

    for end in lambda: admin.send("\x03"), lambda: admin.stream.kill(signal.SIGKILL):
        admin.send_line("commit")
        admin.expect("<yes,no>:")
        # A file received meanwhile might replace one that the command is programming.
        assert busy(console, "md5 /s") and busy(console, "rz")
        end()
        deadline = time.monotonic() + TIMEOUT
        while BUSY in (swap := console.command("md5 /s")).output:
            assert time.monotonic() < deadline, "the banks stay held"
        assert swap.output.count("Swap #") == 3 and swap.value == 0
