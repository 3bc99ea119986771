"""Checks a boot-flash package by the rules that the module reads it with. See docs/formats/package.md."""

import gzip
import re
import zlib

from installer.firmware import Refusal

BLOCK = 512
NAME_FIELD = slice(0, 100)
SIZE_FIELD = slice(124, 136)
LONGEST_LINE = 255
LONGEST_COMPRESSED_PATH = 40
# The package itself lies beside its members, under this name.
OWN_NAME = "hsp.tar"

MANIFEST_LINE = re.compile(r"\s*([^=]*?)\s*=\s*([^,\s][^,]*?)\s*,[^=]*=\s*[^,\s].*")
# The largest image that each item's place takes.
CAPACITY = {"bootrom": 0x6E0000, "brax": 0xE0000, "eri": 0x800000, "pmcfpga": 16 * 1024 * 1024}
CAPACITY |= {f"{item}.Z": CAPACITY[item] for item in ("bootrom", "brax", "pmcfpga")}


def key_of(name):
    """The members are unpacked onto a volume that ignores letter case."""
    return name.removeprefix("./").lower()


def read_members(archive):
    members = {}
    position = 0
    while header := archive[position : position + BLOCK].rstrip(b"\0"):
        name = header[NAME_FIELD].split(b"\0")[0].decode("latin-1")
        try:
            size = int(header[SIZE_FIELD].strip(b"\0 "), 8)
        except ValueError:
            raise Refusal("is not a tar archive") from None
        position += BLOCK

        key = key_of(name)
        if size <= 0:
            raise Refusal(f"'{name}' is empty or no plain file, and would end the unpacking")
        if "/" in key or "\\" in key or key in ("", ".", "..", OWN_NAME):
            raise Refusal(f"'{name}' is not a name for a member: they must lie in the archive's root")
        if key in members:
            raise Refusal(f"holds '{name}' twice")
        if position + size > len(archive):
            raise Refusal(f"'{name}' is cut short")
        members[key] = archive[position : position + size]
        position += -(-size // BLOCK) * BLOCK
    return members


def read_items(manifest):
    """The file that the manifest names for each item."""
    items = {}
    for line in manifest.decode("latin-1").removesuffix("\n").split("\n"):
        match = MANIFEST_LINE.fullmatch(line)
        if not match or len(line) > LONGEST_LINE:
            raise Refusal(f"the manifest's line {line[:80]!r} is not of the form 'item=file, version=text'")
        items[match[1]] = match[2]
    return items


def expanded(name, content):
    if not name.endswith(".ZLB"):
        return content
    if len("/ram/" + name) > LONGEST_COMPRESSED_PATH:
        raise Refusal(f"the name '{name}' is too long for a compressed file")
    try:
        return gzip.decompress(content)
    except (OSError, EOFError, zlib.error) as error:
        raise Refusal(f"'{name}' does not decompress: {error}") from None


def check_items(members):
    if "manifest" not in members:
        raise Refusal("has no member 'manifest'")
    for item, name in read_items(members["manifest"]).items():
        if item not in CAPACITY:
            continue
        if key_of(name) not in members:
            raise Refusal(f"the manifest names '{name}', which is not in the archive")
        size = len(expanded(name, members[key_of(name)]))
        if not 0 < size <= CAPACITY[item]:
            raise Refusal(f"'{name}' has {size} bytes, and '{item}' takes from 1 to {CAPACITY[item]}")


def check_package(image):
    try:
        check_items(read_members(image.data))
    except Refusal as refusal:
        raise Refusal(f"{image.path}: {refusal}") from None
