"""Checks a boot-flash package by the rules that the module reads it with. See docs/formats/package.md."""

import gzip
import re
import zlib

from installer.firmware import NOT_FOUND, OTHER, Refusal, read_version

# The module takes a boot ROM that carries this mark for another version, whatever its manifest line says.
DEVELOPMENT_MARK = "(DEVELOPMENT)"

BLOCK = 512
NAME_FIELD = slice(0, 100)
SIZE_FIELD = slice(124, 136)
LONGEST_LINE = 255
LONGEST_COMPRESSED_PATH = 40
# The package itself lies beside its members, under this name.
OWN_NAME = "hsp.tar"

# What the module trims from a manifest's names and values.
INVISIBLE = "".join(map(chr, range(33))) + "\x7f"
# Headers that other formats than ustar add, which the module would unpack as files.
EXTENDED_HEADERS = {b"x": "pax", b"g": "pax", b"L": "GNU", b"K": "GNU"}
TYPE_FIELD = slice(156, 157)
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

        if header[TYPE_FIELD] in EXTENDED_HEADERS:
            kind = EXTENDED_HEADERS[header[TYPE_FIELD]]
            ustar = "make the package a ustar archive (tar --format=ustar)"
            raise Refusal(f"'{name}' is a header of the {kind} format: {ustar}")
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


def take_pair(rest):
    """A name, "=" and a value up to the next ",", as the module splits a manifest's line; None for an empty value."""
    name, _, rest = rest.partition("=")
    value, _, rest = rest.partition(",")
    value = value.strip(INVISIBLE)
    return (name.strip(INVISIBLE), value, rest) if value else None


def read_items(manifest):
    """The file and the version that the manifest names for each item."""
    items = {}
    for line in manifest.decode("latin-1").removesuffix("\n").split("\n"):
        item = take_pair(line) if len(line) <= LONGEST_LINE else None
        version = take_pair(item[2]) if item else None
        if not version:
            raise Refusal(f"the manifest's line {line[:80]!r} is not of the form 'item=file, version=text'")
        items[item[0]] = (item[1], version[1])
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


def check_version(build, item, name, image, version):
    """An image that the module would not read as its manifest's version is programmed again at every delivery."""
    verdict, found = read_version(build, item.removesuffix(".Z"), image, version)
    again = f"so '{item}' would be programmed again at every delivery"
    if verdict == NOT_FOUND:
        raise Refusal(f"'{name}' has no version mark that the module finds, {again}")
    if verdict == OTHER and item == "bootrom" and DEVELOPMENT_MARK in found:
        raise Refusal(f"'{name}' is a development boot ROM ({ascii(found)}), {again}")
    if verdict == OTHER:
        raise Refusal(f"'{name}' is marked as version {ascii(found)}, not {ascii(version)} as in the manifest, {again}")


def check_items(members, build):
    if "manifest" not in members:
        raise Refusal("has no member 'manifest'")
    for item, (name, version) in read_items(members["manifest"]).items():
        if item not in CAPACITY:
            continue
        if key_of(name) not in members:
            raise Refusal(f"the manifest names '{name}', which is not in the archive")
        image = expanded(name, members[key_of(name)])
        if not 0 < len(image) <= CAPACITY[item]:
            raise Refusal(f"'{name}' has {len(image)} bytes, and '{item}' takes from 1 to {CAPACITY[item]}")
        check_version(build, item, name, image, version)


def check_package(image, build):
    try:
        check_items(read_members(image.data), build)
    except Refusal as refusal:
        raise Refusal(f"{image.path}: {refusal}") from None
