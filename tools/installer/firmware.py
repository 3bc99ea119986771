"""Firmware files and their MD5 trailers. See docs/formats/trailer.md."""

import hashlib
import os
import re
import stat
import subprocess
from dataclasses import dataclass
from pathlib import Path

TRAILER_SIZE = 62
TRAILER = re.compile(rb"\[(\d{8});[0-9A-Fa-f]{8};(\d{8});(.{32})\]\n", re.DOTALL)
# The size of the buffer that the module expands an image into.
LARGEST_IMAGE = 16_000_000
REVISION_MARK = "KORVA BSP "
REVISION_EXAMPLE = REVISION_MARK + "1.8/0"
REVISION = re.compile(r"\d+\.\d+/\d+")
# Built with the module: it reads a version mark with the board's and the module's own code.
VERSION_READER = "tools/firmware-version"
SAME, OTHER, NOT_FOUND = 0, 1, 2


class Refusal(Exception):
    """What was given would not install."""


@dataclass(frozen=True)
class Kind:
    name: str
    file_type: int
    attributes: int


KERNEL = Kind("a kernel", 2, 0x02)
APPLICATION = Kind("an application", 3, 0x11)
PACKAGE = Kind("a package", 4, 0x01)


@dataclass(frozen=True)
class Image:
    path: Path
    content: bytes  # With its trailer.

    @property
    def data(self):
        return self.content[:-TRAILER_SIZE]

    @property
    def digest(self):
        return TRAILER.fullmatch(self.content[-TRAILER_SIZE:])[3].decode("latin-1")


def with_trailer(data, kind):
    digest = hashlib.md5(data).hexdigest()
    return data + f"[{kind.file_type:08d};{kind.attributes:08x};{len(data):08d};{digest}]\n".encode()


def read_plain_file(path, limit):
    """Up to `limit` bytes of a file. A device or a pipe could give bytes for ever, or none, and is refused."""
    # Not opened before it is known to be a file, since opening a device may act on it; nor waiting, should it have
    # been replaced by a pipe meanwhile.
    if stat.S_ISREG(path.stat().st_mode):
        with open(os.open(path, os.O_RDONLY | os.O_NONBLOCK), "rb") as file:
            if stat.S_ISREG(os.fstat(file.fileno()).st_mode):
                return file.read(limit)
    raise Refusal(f"{path}: is not a plain file")


def load_image(path, kind):
    """Reads a file, and checks its trailer or adds one."""
    content = read_plain_file(path, LARGEST_IMAGE + 1)
    if len(content) > LARGEST_IMAGE:
        raise Refusal(f"{path}: more than {LARGEST_IMAGE} bytes, and the limit is {LARGEST_IMAGE} with the trailer")
    trailer = TRAILER.fullmatch(content[-TRAILER_SIZE:])
    image = Image(path, content if trailer else with_trailer(content, kind))

    if len(image.content) > LARGEST_IMAGE:
        raise Refusal(f"{path}: {len(image.content)} bytes with its trailer, and the limit is {LARGEST_IMAGE}")
    if not image.data:
        raise Refusal(f"{path}: is empty")
    if trailer and int(trailer[1]) != kind.file_type:
        raise Refusal(f"{path}: its trailer says type {int(trailer[1])}, but {kind.name} has type {kind.file_type}")
    if trailer and (int(trailer[2]), image.digest) != (len(image.data), hashlib.md5(image.data).hexdigest()):
        raise Refusal(f"{path}: does not match its own MD5 trailer")
    return image


def built(build, name):
    """A file that the module's build leaves."""
    if not (build / name).is_file():
        raise Refusal(f"{build}: the module has not been built there; run ./run.sh first, or use --build")
    return build / name


def read_version(build, item, data, version=None):
    """The verdict on the version that the board or the module reads in an image once it is in place, that version,
    and the version as the image writes it. The verdict tells whether it is the one given; a kernel's is SAME whenever
    it names one."""
    # The manifest is read as bytes, and the version goes to the reader as the same bytes.
    given = [] if version is None else [version.encode("latin-1")]
    if b"\0" in b"".join(given):
        raise Refusal(f"the version {ascii(version)} holds a NUL, which ends it for the module")
    command = [built(build, VERSION_READER), item, *given]
    done = subprocess.run(command, input=data, capture_output=True, check=False)
    if done.returncode not in (SAME, OTHER, NOT_FOUND):
        raise Refusal(f"{command[0]} failed:\n{done.stderr.decode(errors='replace')}")
    found, _, marked = done.stdout.decode("latin-1").removesuffix("\n").partition("\n")
    return done.returncode, found, marked or found


def check_kernel(kernel, build):
    """A kernel must name its revision, or the installer and the boot ROM take it for another."""
    verdict, revision, _ = read_version(build, "kernel", kernel.data)
    if verdict == NOT_FOUND:
        raise Refusal(f"{kernel.path}: has no revision mark such as '{REVISION_EXAMPLE}', so it is no kernel")
    if not REVISION.fullmatch(revision):
        found = REVISION_MARK + revision[:20]
        raise Refusal(f"{kernel.path}: its revision mark {found!r} does not read as one such as '{REVISION_EXAMPLE}'")
