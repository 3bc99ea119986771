"""Packing a boot ROM that comes as 200,000 empty gzip members and then the image, against the same in one member."""

import gzip
import sys
import tarfile
import tempfile
from io import BytesIO
from pathlib import Path

import measure
from releases import SAMPLE_RELEASE, make_installer

ROUNDS = 3
MEMBERS = 200_000
MANIFEST = (SAMPLE_RELEASE / "manifest").read_bytes().replace(b"bootrom=bootrom.bin", b"bootrom.Z=rom.ZLB")


def package(rom):
    archive = BytesIO()
    with tarfile.open(fileobj=archive, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        members = {"manifest": MANIFEST, "rom.ZLB": rom}
        members |= {name: (SAMPLE_RELEASE / name).read_bytes() for name in ("brax.bin", "pmc_fpga.xsvf", "eri.uImage")}
        for name, content in members.items():
            member = tarfile.TarInfo(name)
            member.size = len(content)
            tar.addfile(member, BytesIO(content))
    return archive.getvalue()


def pack(folder, rom):
    (folder / "hsp.tar").write_bytes(package(rom))

    def run():
        make_installer(SAMPLE_RELEASE, folder / "out", package=folder / "hsp.tar").check_returncode()

    return measure.seconds_of(run)


def main():
    image = gzip.compress((SAMPLE_RELEASE / "bootrom.bin").read_bytes(), mtime=0)
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        # In turns, so that both meet the same load on the machine.
        rounds = [(pack(folder, gzip.compress(b"", mtime=0) * MEMBERS + image), pack(folder, image)) for _ in range(ROUNDS)]
    many, one = map(min, zip(*rounds))
    return measure.report("packing a boot ROM of 200,000 gzip members", many, "of one", one, 3.0)


sys.exit(0 if main() else 1)
