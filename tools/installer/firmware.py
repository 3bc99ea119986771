"""Firmware files and their MD5 trailers. See docs/formats/trailer.md."""

import hashlib
import re
from dataclasses import dataclass
from pathlib import Path

TRAILER_SIZE = 62
TRAILER = re.compile(rb"\[(\d{8});[0-9A-Fa-f]{8};(\d{8});(.{32})\]\n", re.DOTALL)
# The size of the buffer that the module expands an image into.
LARGEST_IMAGE = 16_000_000
# The board reads its kernel's revision from behind the first such mark, up to a line feed, a NUL or an erased byte.
REVISION_MARK = b"KORVA BSP "
REVISION_END = re.compile(rb"[\n\0\xff]")
REVISION = re.compile(rb"\d\.\d/\d")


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


def load_image(path, kind):
    """Reads a file, and checks its trailer or adds one."""
    content = path.read_bytes()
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


def revision_of(kernel):
    """What the board takes for the kernel's revision, or None."""
    found = kernel.data.find(REVISION_MARK)
    if found < 0:
        return None
    return REVISION_END.split(kernel.data[found + len(REVISION_MARK) :], maxsplit=1)[0]


def check_kernel(kernel):
    """A kernel must name its revision, or the installer and the boot ROM take it for another."""
    revision = revision_of(kernel)
    example = (REVISION_MARK + b"1.8/0").decode()
    if revision is None:
        raise Refusal(f"{kernel.path}: has no revision mark such as '{example}', so it is no kernel")
    if not REVISION.fullmatch(revision):
        found = (REVISION_MARK + revision[:20]).decode("latin-1")
        raise Refusal(f"{kernel.path}: its revision mark {found!r} does not read as one such as '{example}'")
