"""Installing three images of about 15 MB, against the standard tools doing the same work."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import measure
from board import PROGRAM, Board
from releases import assert_installed, make_installer, make_release

ROUNDS = 5
IMAGE_SIZE = 15_000_000
MEMORY_LIMIT_MIB = 128

# What is checked, expanded and copied between power-on and the start of the new firmware.
SAME_WORK = """
md5sum installer
for image in vxWorks appl.out; do
    lz4 -dqf $image.lz4 expanded && md5sum expanded
    cp expanded secondary-$image && cp expanded primary-$image && md5sum primary-$image
done
lz4 -dqf hsp.tar.lz4 expanded && md5sum expanded
cp expanded ram-hsp.tar && md5sum ram-hsp.tar
for member in bootrom.bin brax.bin pmc_fpga.xsvf eri.uImage; do
    cp $member ram-$member && cp ram-$member flash-$member
done
md5sum primary-vxWorks primary-appl.out
"""


def install(release, directory):
    """The seconds that it took, and the most memory that it held, in MiB."""
    board = Board.from_factory(directory).deliver(release / "installer")
    usage = []

    def run():
        command = [PROGRAM, "run", directory, "--fast"]
        with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL) as process:
            usage.append(os.wait4(process.pid, 0)[2])

    seconds = measure.seconds_of(run)
    assert_installed(board, release)
    shutil.rmtree(directory)
    return seconds, usage[0].ru_maxrss / 1024


def main():
    with tempfile.TemporaryDirectory() as name:
        release = make_release(Path(name) / "release", IMAGE_SIZE)
        make_installer(release, release / "installer").check_returncode()
        subprocess.run(["lz4", "-qm", "vxWorks", "appl.out", "hsp.tar"], cwd=release, check=True)

        def same_work():
            subprocess.run(["sh", "-ec", SAME_WORK], cwd=release, stdout=subprocess.DEVNULL, check=True)

        # In turns, so that both meet the same load on the machine.
        rounds = [(*install(release, Path(name) / "board"), measure.seconds_of(same_work)) for _ in range(ROUNDS)]
    seconds, memory, reference = map(min, zip(*rounds))
    quick = measure.report("installing 3 images of 15 MB", seconds, "lz4 -d, md5sum and cp", reference, 1.5)
    small = measure.report("its peak memory", memory, "the allowance", MEMORY_LIMIT_MIB, 1.0, unit="MiB")
    return quick and small


sys.exit(0 if main() else 1)
