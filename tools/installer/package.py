"""Checks a boot-flash package by the rules that the module reads it with. See docs/formats/package.md."""

import re
import zlib

from installer.firmware import NOT_FOUND, OTHER, Refusal, read_version

# The module takes a boot ROM that carries this mark for another version, whatever its manifest line says.
DEVELOPMENT_MARK = "(DEVELOPMENT)"

BLOCK = 512
NAME_FIELD = slice(0, 100)
SIZE_FIELD = slice(124, 136)
MAGIC_FIELD = slice(257, 265)
LONGEST_LINE = 255
# The module reads no larger manifest.
LARGEST_MANIFEST = 1024 * 1024
LONGEST_COMPRESSED_PATH = 40
GZIP_MAGIC = b"\x1f\x8b"
# What gzip writes first: its magic number and the one method that the module expands.
GZIP_OPENING = GZIP_MAGIC + b"\x08"
GZIP_HAS_EXTRA_FIELD = 0x04
# The module passes over a member's extra field a byte a tick; this many bytes in all cost it some 4 seconds. The
# packer's own tools, and gzip, write none.
LONGEST_EXTRA_FIELDS = 4096
# zlib's window for a stream with gzip's header and trailer.
GZIP_WINDOW = 16 + zlib.MAX_WBITS
# The package itself lies beside its members, under this name.
OWN_NAME = "hsp.tar"

# What the module trims from a manifest's names and values.
INVISIBLE = "".join(map(chr, range(33))) + "\x7f"
# Headers that other formats than ustar add, which the module would unpack as files.
EXTENDED_HEADERS = {b"x": "pax", b"g": "pax", b"L": "GNU", b"K": "GNU"}
TYPE_FIELD = slice(156, 157)
OCTAL = re.compile(rb"[0-7]+")
LARGEST_SIZE = 0xFFFFFFFF
USTAR_MAGIC = b"ustar\x0000"
OTHER_FORMATS = {b"ustar  \x00": "GNU"}
USTAR = "make the package a ustar archive (tar --format=ustar)"
# The largest image that each item's place takes.
CAPACITY = {"bootrom": 0x6E0000, "brax": 0xE0000, "eri": 0x800000, "pmcfpga": 16 * 1024 * 1024}
CAPACITY |= {f"{item}.Z": CAPACITY[item] for item in ("bootrom", "brax", "pmcfpga")}
# The module programs each region for every item that names it.
REGION = {item: item.removesuffix(".Z") for item in CAPACITY}
# A line that the module reads, and passes over.
COMMENT = "comment"


def quoted(name):
    """A name as it stands, in quotes, but for characters that would break the line or the terminal."""
    return "'" + "".join(c if c.isprintable() else ascii(c)[1:-1] for c in name) + "'"


def key_of(name):
    """The members are unpacked onto a volume that, like the module, tells apart all but the letters A to Z."""
    return name.removeprefix("./").encode("latin-1").lower().decode("latin-1")


def size_of(field):
    """As the module reads it: octal digits alone, up to a NUL. None for anything else, which it takes for 0."""
    digits = field.split(b"\0")[0].strip(INVISIBLE.encode())
    return int(digits, 8) if OCTAL.fullmatch(digits) and int(digits, 8) <= LARGEST_SIZE else None


def read_members(archive):
    members = {}
    position = 0
    while (header := archive[position : position + BLOCK]).rstrip(b"\0"):
        name = header[NAME_FIELD].split(b"\0")[0].decode("latin-1")
        size = size_of(header[SIZE_FIELD])
        if len(header) < BLOCK or (size is None and header[MAGIC_FIELD] not in (USTAR_MAGIC, *OTHER_FORMATS)):
            raise Refusal("is not a tar archive")
        position += BLOCK

        if header[TYPE_FIELD] in EXTENDED_HEADERS:
            raise Refusal(f"{quoted(name)} is a header of the {EXTENDED_HEADERS[header[TYPE_FIELD]]} format: {USTAR}")
        if header[MAGIC_FIELD] != USTAR_MAGIC:
            raise Refusal(f"{quoted(name)} is in the {OTHER_FORMATS.get(header[MAGIC_FIELD], 'v7')} format: {USTAR}")
        if size is None:
            field = quoted(header[SIZE_FIELD].decode("latin-1"))
            raise Refusal(f"{quoted(name)} has a size of {field}, which the module reads as 0 and would end the unpacking")
        key = key_of(name)
        if size <= 0:
            raise Refusal(f"{quoted(name)} is empty or no plain file, and would end the unpacking")
        if "/" in key or "\\" in key or key in ("", ".", "..", OWN_NAME):
            raise Refusal(f"{quoted(name)} is not a name for a member: they must lie in the archive's root")
        if key in members:
            raise Refusal(f"holds {quoted(name)} twice")
        if position + size > len(archive):
            raise Refusal(f"{quoted(name)} is cut short")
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
    """The file and the version that the manifest names for each item, but for comments."""
    if len(manifest) > LARGEST_MANIFEST:
        raise Refusal(f"the manifest has {len(manifest)} bytes, and the module reads one of at most {LARGEST_MANIFEST}")
    items = {}
    for line in manifest.decode("latin-1").removesuffix("\n").split("\n"):
        item = take_pair(line) if len(line) <= LONGEST_LINE else None
        version = take_pair(item[2]) if item else None
        if not version:
            raise Refusal(f"the manifest's line {line[:80]!r} is not of the form 'item=file, version=text'")
        # A return at either end of a name or value is trimmed like a blank. Before anything else the module would take
        # what follows for more of this line: part of a name or value, or what it passes over after the version.
        if any("\r" in text for text in (*item[:2], *version[:2], version[2].rstrip(INVISIBLE))):
            raise Refusal(f"the manifest's line {line[:80]!r} holds a carriage return within a name or value or after "
                          "the version: the module ends a line at a line feed alone")
        if item[0] != COMMENT:
            check_item_name(item[0], items)
            items[item[0]] = (item[1], version[1])
    if not items:
        raise Refusal("the manifest names no item but comments, so nothing would be programmed")
    return items


def check_item_name(item, items):
    """An item that the module does not know is passed over, and one region named by two items is programmed twice.
    Of one item named twice the module takes the last line alone, which is seldom what was meant."""
    if item not in REGION:
        known = ", ".join(f"'{name}'" for name in (*REGION, COMMENT))
        raise Refusal(f"the manifest's item {ascii(item)} is none that the module knows ({known})")
    if item in items:
        raise Refusal(f"the manifest names '{item}' twice, and the module would take only the last line: keep one")
    for other in items:
        if REGION[other] == REGION[item]:
            both = f"both '{other}' and '{item}'"
            raise Refusal(f"the manifest names {both}, and each would program the region: keep one")


def check_expansion(name, members):
    """The module expands a compressed file beside the others, under its name without ".ZLB"."""
    target = name.removesuffix(".ZLB")
    if name == target:
        return
    if key_of(target) in ("", ".", ".."):
        raise Refusal(f"{quoted(name)} would be expanded into {quoted(target)}, which names no file")
    if key_of(target) in (*members, OWN_NAME):
        raise Refusal(f"{quoted(name)} would be expanded over {quoted(target)}, which is in /ram already")


def expanded(name, content, limit):
    """The image, of at most `limit` bytes and one more: a small file could expand past any memory. And how many bytes
    of extra fields its gzip members have."""
    if not name.endswith(".ZLB"):
        return content, 0
    if len("/ram/" + name.removeprefix("./")) > LONGEST_COMPRESSED_PATH:
        raise Refusal(f"the name {quoted(name)} is too long for a compressed file")
    if not content.startswith(GZIP_MAGIC):
        raise Refusal(f"{quoted(name)} does not decompress: it is not in the gzip format")
    try:
        return gzip_members(content, limit)
    except zlib.error as error:
        raise Refusal(f"{quoted(name)} does not decompress: {error}") from None


def extra_field_length(member):
    """From a member's header: the flags at byte 3, and the field's length, least significant byte first, at 10."""
    has_field = len(member) > 3 and member[3] & GZIP_HAS_EXTRA_FIELD
    return int.from_bytes(member[10:12], "little") if has_field else 0


def gzip_members(content, limit):
    """Expands as the module does: member after member for as long as the next one opens with gzip's magic number, and
    nothing of what follows the last, padding say. zlib checks each header, trailer and reserved flag as it does."""
    image = bytearray()
    extra = 0
    content = memoryview(content)
    position = 0
    while content[position : position + 2] == GZIP_MAGIC:
        extra += extra_field_length(content[position : position + 12])
        position = expand_member(content, position, image, limit)
        if len(image) > limit:
            return bytes(image[: limit + 1]), extra
    if content[position:] == GZIP_MAGIC[:1]:
        raise zlib.error("a member is cut short")
    return bytes(image), extra


def expand_member(content, position, image, limit):
    """Adds one member's bytes to the image, and returns where the next begins. zlib keeps a copy of whatever input it
    has not used, so it is given the member a piece at a time, each twice the last: else each member of many small
    ones would cost as much as the rest of the file."""
    member = zlib.decompressobj(GZIP_WINDOW)
    piece = 256
    while not member.eof and len(image) <= limit:
        if position >= len(content):
            raise zlib.error("a member is cut short")
        pending = content[position : position + piece]
        while pending and not member.eof and len(image) <= limit:
            image += member.decompress(pending, limit + 1 - len(image))
            pending = member.unconsumed_tail
        position += len(content[position : position + piece]) - len(pending) - len(member.unused_data)
        piece = min(2 * piece, 1024 * 1024)
    return position


def check_form(item, name, image):
    """The module expands only a file named so, and programs any other as it stands: an image in the clear, which a
    compressed item may name too, but never a gzip stream."""
    if not image.startswith(GZIP_OPENING):
        return
    if name.endswith(".ZLB"):
        raise Refusal(f"{quoted(name)} expands into a gzip stream, which the module would program as it stands")
    expands = f"the module expands only a name ending '.ZLB', in capitals, and would program {quoted(name)} as it stands"
    raise Refusal(f"{quoted(name)} of the item '{item}' is a gzip stream, but {expands}")


def check_version(build, item, name, image, version):
    """An image that the module would not read as its manifest's version is programmed again at every delivery."""
    verdict, found, marked = read_version(build, REGION[item], image, version)
    again = f"so '{item}' would be programmed again at every delivery"
    if verdict == NOT_FOUND:
        raise Refusal(f"{quoted(name)} has no version mark that the module finds, {again}")
    if verdict == OTHER and REGION[item] == "bootrom" and DEVELOPMENT_MARK in found:
        raise Refusal(f"{quoted(name)} is a development boot ROM ({ascii(found)}), {again}")
    if verdict == OTHER:
        read_as = "," if marked == found else f", which the module reads as {ascii(found)},"
        complaint = f"is marked as version {ascii(marked)}{read_as} not {ascii(version)} as in the manifest, {again}"
        raise Refusal(f"{quoted(name)} {complaint}")


def check_items(members, build):
    if "manifest" not in members:
        raise Refusal("has no member 'manifest'")
    extra = 0
    for item, (name, version) in read_items(members["manifest"]).items():
        if key_of(name) not in members:
            raise Refusal(f"the manifest names {quoted(name)}, which is not in the archive")
        check_expansion(name, members)
        image, fields = expanded(name, members[key_of(name)], CAPACITY[item])
        check_form(item, name, image)
        extra += fields
        if extra > LONGEST_EXTRA_FIELDS:
            limit = f"the module waits a tick for each, so the package may have {LONGEST_EXTRA_FIELDS} in all"
            raise Refusal(f"{quoted(name)} brings the gzip members' extra fields to {extra} bytes; {limit}")
        if not 0 < len(image) <= CAPACITY[item]:
            size = f"more than {CAPACITY[item]}" if len(image) > CAPACITY[item] else len(image)
            raise Refusal(f"{quoted(name)} has {size} bytes, and '{item}' takes from 1 to {CAPACITY[item]}")
        check_version(build, item, name, image, version)


def check_package(image, build):
    try:
        check_items(read_members(image.data), build)
    except Refusal as refusal:
        raise Refusal(f"{image.path}: {refusal}") from None
