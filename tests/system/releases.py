"""Releases and installers for the tests, and what a board must hold once it has installed one."""

import subprocess

from board import APPLICATION, BUILD, KERNEL, REPOSITORY, with_trailer

SAMPLE_RELEASE = BUILD / "release"
SAMPLE_CONFIGURATION = BUILD / "examples" / "device.shx"

# Where each member of the sample package ends up: the board's file, and the offset in it.
FLASH_PLACES = {
    "bootrom.bin": ("boot-flash.bin", 0),
    "brax.bin": ("boot-flash.bin", 0x700000),
    "eri.uImage": ("main-flash.bin", 0),
    "pmc_fpga.xsvf": ("pmc-fpga.bin", 0),
}


def make_release(directory, size):
    subprocess.run([REPOSITORY / "examples" / "make-release", directory, "--size", str(size)], check=True)
    return directory


def make_installer(release, output, cwd=None, **files):
    """Runs the packer on a release's files, or on the ones that are named in their place, in `cwd`."""
    files = {"kernel": release / "vxWorks", "application": release / "appl.out", "package": release / "hsp.tar"} | files
    options = [f"--{name}={path}" for name, path in files.items()]
    command = [REPOSITORY / "tools" / "make-installer", "--build", BUILD, *options, "-o", output]
    return subprocess.run(command, capture_output=True, text=True, check=False, cwd=cwd, timeout=300)


def verifies(path, file_type):
    """Whether the file's trailer holds, whatever its attributes are."""
    content = path.read_bytes() if path.is_file() else b""
    expected = with_trailer(content[:-62], file_type)
    return content[:-52] + content[-44:] == expected[:-52] + expected[-44:]


def booting_bank(board):
    for bank in "/tffs0/primary", "/tffs0/secondary", "/user/primary", "/user/secondary":
        if verifies(board.path(f"{bank}/vxWorks"), KERNEL) and verifies(board.path(f"{bank}/appl.out"), APPLICATION):
            return bank
    return None


def files_below(directory):
    return {str(path.relative_to(directory)): path.read_bytes() for path in directory.rglob("*") if path.is_file()}


def assert_installed(board, release=SAMPLE_RELEASE):
    for bank in "/tffs0/primary", "/tffs0/secondary":
        found = files_below(board.path(bank))
        assert sorted(found) == ["appl.out", "vxWorks"]
        for name, file_type in ("vxWorks", KERNEL), ("appl.out", APPLICATION):
            assert verifies(board.path(f"{bank}/{name}"), file_type), f"{bank}/{name}"
            assert found[name][:-62] == (release / name).read_bytes(), f"{bank}/{name}"

    for member, (device, offset) in FLASH_PLACES.items():
        image = (release / member).read_bytes()
        with open(board.directory / device, "rb") as flash:
            flash.seek(offset)
            assert flash.read(len(image)) == image, member
    assert b"AUTOBOOT_WARM_CMD_02=bootm cf000000\0" in (board.directory / "eeprom.bin").read_bytes()
    assert not list(board.path("/tffs0").glob("*.flg"))
