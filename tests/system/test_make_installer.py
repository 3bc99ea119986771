"""tools/make-installer."""

import gzip
import hashlib
import io
import subprocess
import tarfile

import pytest
from board import APPLICATION, KERNEL, with_trailer
from releases import SAMPLE_RELEASE, make_installer, verifies

BOOTROM = b"KORVA BootROM 2.0/0\n" * 10
NAMES_BOOTROM = b"bootrom=rom, version=2.0/0\n"


def tar_of(members):
    archive = io.BytesIO()
    with tarfile.open(fileobj=archive, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name, content in members.items():
            member = tarfile.TarInfo(name)
            member.size = len(content)
            tar.addfile(member, io.BytesIO(content))
    return archive.getvalue()


def test_own_images_are_carried_as_lz4_frames_and_install(tmp_path, make_board):
    kernel = with_trailer(b"KORVA BSP 2.0/0\n", KERNEL)
    (tmp_path / "kernel").write_bytes(kernel)
    members = {"manifest": b"bootrom.Z=rom.ZLB, version=2.0/0\n", "rom.ZLB": gzip.compress(BOOTROM)}
    (tmp_path / "package").write_bytes(tar_of(members))
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "out", kernel=tmp_path / "kernel", package=tmp_path / "package")
    assert packed.returncode == 0, packed.stderr

    module = (tmp_path / "out").read_bytes()
    assert verifies(tmp_path / "out", APPLICATION)
    assert b"Condition=MD5Mismatch:" + hashlib.md5(kernel[:-62]).hexdigest().encode() in module
    first_frame = module[module.index(b"End-Of-Manifest\n") + 16 :]
    assert subprocess.run(["lz4", "-dc"], input=first_frame, capture_output=True, check=False).stdout.startswith(kernel)

    board = make_board().deliver(module)
    assert "(BSP 2.0/0, boot ROM 2.0/0)" in board.run_to_end().stdout
    assert board.path("/tffs0/secondary/vxWorks").read_bytes() == kernel


REFUSED = {
    "is empty": ("kernel", b""),
    "the limit is 16000000": ("application", bytes(16_000_000 - 61)),
    "its trailer says type 3": ("kernel", with_trailer(b"code", APPLICATION)),
    "does not match its own MD5 trailer": ("kernel", b"x" + with_trailer(b"code", KERNEL)[1:]),
    "is not a tar archive": ("package", b"text" * 200),
    "has no member 'manifest'": ("package", tar_of({"rom": BOOTROM})),
    "which is not in the archive": ("package", tar_of({"manifest": NAMES_BOOTROM})),
    "is not of the form": ("package", tar_of({"manifest": b"bootrom=rom\n", "rom": BOOTROM})),
    "would end the unpacking": ("package", tar_of({"manifest": NAMES_BOOTROM, "note": b"", "rom": BOOTROM})),
    "must lie in the archive's root": ("package", tar_of({"manifest": NAMES_BOOTROM, "../rom": BOOTROM})),
    "is cut short": ("package", tar_of({"manifest": NAMES_BOOTROM, "rom": BOOTROM})[:1600]),
    "'brax' takes from 1 to 917504": ("package", tar_of({"manifest": b"brax=b, v=1", "b": bytes(917505)})),
    "does not decompress": ("package", tar_of({"manifest": b"brax.Z=b.ZLB, v=1", "b.ZLB": gzip.compress(b"x")[:-3]})),
}


@pytest.mark.parametrize("complaint", REFUSED)
def test_what_would_not_install_is_refused_in_one_line(tmp_path, complaint):
    role, content = REFUSED[complaint]
    (tmp_path / "bad").write_bytes(content)
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "out", **{role: tmp_path / "bad"})
    assert packed.returncode == 1
    assert complaint in packed.stderr and packed.stderr.count("\n") == 1
    assert not (tmp_path / "out").exists()
