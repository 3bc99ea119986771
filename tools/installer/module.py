"""Links the module's code with a payload."""

import subprocess
import tempfile
from pathlib import Path

from installer.firmware import APPLICATION, Refusal, built, with_trailer

# Written by the build: the command that links the module, one word on each line.
LINK_COMMAND = "module-link.txt"

MANIFEST = """\
Type=Comment, Text=AutoExtract_Version: 180 BuildDate:2018-11-10 21:29:30
Type=Info, TargetVersion=180
Type=MD5File.Z, TableName=VxWorks, Location=/tffs0/primary/vxWorks, Condition=MD5Mismatch:{kernel_digest}
Type=MD5File.Z, TableName=ApplOut, Location=/tffs0/primary/appl.out, Process=APPL
Type=MD5File.Z, TableName=Hsp, Location=/ram/hsp.tar, Process=HSP
Type=Comment, Text=End-Of-Manifest
"""

# The magic number; independent blocks and a content checksum; blocks of up to 4 MiB; the header's checksum.
FRAME_HEADER = bytes.fromhex("04224d18 64 70 b9")


def run(command, **options):
    done = subprocess.run(command, capture_output=True, check=False, **options)
    if done.returncode != 0:
        raise Refusal(f"{command[0]} failed:\n{done.stderr.decode(errors='replace')}")
    return done.stdout


def compress(content):
    frame = run(["lz4", "-9", "-B7", "-BI", "--no-sparse", "-c"], input=content)
    # For a small input lz4 announces smaller blocks. Every frame of a module has the same header.
    if frame[:5] != FRAME_HEADER[:5]:
        raise Refusal("lz4 wrote another kind of frame than was asked for")
    return FRAME_HEADER + frame[len(FRAME_HEADER) :]


def build_module(build, kernel, application, package):
    """The bytes of an installer, with its own trailer."""
    link = built(build, LINK_COMMAND).read_text().splitlines()

    with tempfile.TemporaryDirectory() as name:
        directory = Path(name)
        (directory / "Manifest").write_text(MANIFEST.format(kernel_digest=kernel.digest))
        for table, image in ("VxWorks", kernel), ("ApplOut", application), ("Hsp", package):
            (directory / table).write_bytes(compress(image.content))
        run([*link, "-o", "module"], cwd=directory)
        return with_trailer((directory / "module").read_bytes(), APPLICATION)
