"""tools/make-installer."""

import gzip
import hashlib
import io
import os
import random
import shlex
import struct
import subprocess
import tarfile

import pytest
from board import APPLICATION, BUILD, KERNEL, REPOSITORY, with_trailer
from releases import SAMPLE_RELEASE, assert_installed, files_below, make_installer, verifies

BOOTROM = b"KORVA BootROM 2.0/0\n" * 10
RELEASE_FILES = ["vxWorks", "appl.out", "hsp.tar", "manifest", "bootrom.bin", "brax.bin", "pmc_fpga.xsvf", "eri.uImage"]
NAMES_BOOTROM = b"bootrom=rom, version=2.0/0\n"


def tar_of(members, form=tarfile.USTAR_FORMAT):
    archive = io.BytesIO()
    # The module takes a name's bytes as they stand, and so do the tests.
    with tarfile.open(fileobj=archive, mode="w", format=form, encoding="latin-1") as tar:
        for name, content in members.items():
            member = tarfile.TarInfo(name)
            member.size = len(content)
            member.pax_headers = {"comment": "made elsewhere"} if form == tarfile.PAX_FORMAT else {}
            tar.addfile(member, io.BytesIO(content))
    return archive.getvalue()


def as_v7(archive):
    """The same archive without the ustar magic, as the oldest tar wrote it."""
    blocks = bytearray(archive)
    position = 0
    while any(header := blocks[position : position + 512]):
        header[257:265] = bytes(8)
        header[148:156] = b" " * 8
        header[148:156] = b"%06o\0 " % sum(header)
        blocks[position : position + 512] = header
        position += 512 + -(-int(header[124:136].strip(b"\0 "), 8) // 512) * 512
    return bytes(blocks)


def with_first_size(archive, field):
    """The same archive with the first member's size written otherwise, as tar itself never writes it."""
    return archive[:124] + field.ljust(12, b"\0") + archive[136:]


# A revision of two digits is read as a whole by the board.
@pytest.mark.parametrize("revision", ["2.0/0", "1.10/0"])
def test_own_images_are_carried_as_lz4_frames_and_install(tmp_path, make_board, revision):
    kernel = with_trailer(f"KORVA BSP {revision}\n".encode(), KERNEL)
    (tmp_path / "kernel").write_bytes(kernel)
    # A member that the manifest does not name is carried along.
    members = {"manifest": b"bootrom.Z=rom.ZLB, version=2.0/0\n", "rom.ZLB": gzip.compress(BOOTROM), "notes": b"new"}
    (tmp_path / "package").write_bytes(tar_of(members))
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "out", kernel=tmp_path / "kernel", package=tmp_path / "package")
    assert packed.returncode == 0, packed.stderr

    module = (tmp_path / "out").read_bytes()
    assert verifies(tmp_path / "out", APPLICATION)
    assert b"Condition=MD5Mismatch:" + hashlib.md5(kernel[:-62]).hexdigest().encode() in module
    first_frame = module[module.index(b"End-Of-Manifest\n") + 16 :]
    assert subprocess.run(["lz4", "-dc"], input=first_frame, capture_output=True, check=False).stdout.startswith(kernel)

    board = make_board().deliver(module)
    assert f"(BSP {revision}, boot ROM 2.0/0)" in board.run_to_end().stdout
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
    "'line\\nbreak' is empty": ("package", tar_of({"manifest": NAMES_BOOTROM, "line\nbreak": b"", "rom": BOOTROM})),
    "must lie in the archive's root": ("package", tar_of({"manifest": NAMES_BOOTROM, "../rom": BOOTROM})),
    # Sizes that Python reads as octal numbers, but the module as none, and so as the archive's end.
    "'manifest' has a size of '+0000000033\\x00', which the module reads as 0": (
        "package",
        with_first_size(tar_of({"manifest": NAMES_BOOTROM, "rom": BOOTROM}), b"+0000000033"),
    ),
    "'manifest' has a size of '0o3_3\\x00": (
        "package",
        with_first_size(tar_of({"manifest": NAMES_BOOTROM, "rom": BOOTROM}), b"0o3_3"),
    ),
    "is cut short": ("package", tar_of({"manifest": NAMES_BOOTROM, "rom": BOOTROM})[:1600]),
    "'brax' takes from 1 to 917504": ("package", tar_of({"manifest": b"brax=b, v=1", "b": bytes(917505)})),
    "does not decompress": ("package", tar_of({"manifest": b"brax.Z=b.ZLB, v=1", "b.ZLB": gzip.compress(b"x")[:-3]})),
    # Expanded no further than the item takes: a package's few megabytes could expand to more than any memory.
    "'b.ZLB' has more than 917504 bytes": (
        "package",
        tar_of({"manifest": b"brax.Z=b.ZLB, v=1", "b.ZLB": gzip.compress(bytes(64 << 20), compresslevel=1)}),
    ),
    "a header of the pax format: make the package a ustar archive": (
        "package",
        tar_of({"manifest": NAMES_BOOTROM, "rom": BOOTROM}, tarfile.PAX_FORMAT),
    ),
    "'manifest' is in the GNU format: make the package a ustar archive": (
        "package",
        tar_of({"manifest": NAMES_BOOTROM, "rom": BOOTROM}, tarfile.GNU_FORMAT),
    ),
    "'manifest' is in the v7 format: make the package a ustar archive": (
        "package",
        as_v7(tar_of({"manifest": NAMES_BOOTROM, "rom": BOOTROM})),
    ),
}


@pytest.mark.parametrize("complaint", REFUSED)
def test_what_would_not_install_is_refused_in_one_line(tmp_path, complaint):
    role, content = REFUSED[complaint]
    (tmp_path / "bad").write_bytes(content)
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "out", **{role: tmp_path / "bad"})
    assert packed.returncode == 1
    assert complaint in packed.stderr and packed.stderr.count("\n") == 1
    assert not (tmp_path / "out").exists()


def sample_package(changes):
    """The sample package, with members replaced (None removes one) and a manifest of its own if given."""
    names = ["manifest", "bootrom.bin", "brax.bin", "pmc_fpga.xsvf", "eri.uImage"]
    members = {name: (SAMPLE_RELEASE / name).read_bytes() for name in names}
    members |= changes
    return tar_of({name: content for name, content in members.items() if content is not None})


def noise(size):
    return random.Random(size).randbytes(size)


BRAX = (SAMPLE_RELEASE / "brax.bin").read_bytes()
ERI = (SAMPLE_RELEASE / "eri.uImage").read_bytes()
ROM_MANIFEST = (SAMPLE_RELEASE / "manifest").read_bytes()
AGAIN = "would be programmed again at every delivery"

# Boot-flash images that the module, once it had programmed them, would not find the manifest's version in: the
# package's members, and the complaint.
MISMARKED = {
    "a boot ROM of noise": (
        {"bootrom.bin": noise(210020)},
        f"'bootrom.bin' has no version mark that the module finds, so 'bootrom' {AGAIN}",
    ),
    "a boot ROM of another version": (
        {"bootrom.bin": b"KORVA BootROM 1.5/2\n" + noise(5000)},
        "'bootrom.bin' is marked as version '1.5/2', not '1.5/1' as in the manifest",
    ),
    "a boot ROM whose mark is beyond what the board reads": (
        {"bootrom.bin": noise(2 * 1024 * 1024) + b"KORVA BootROM 1.5/1\n"},
        "'bootrom.bin' has no version mark",
    ),
    "a development boot ROM": (
        {"bootrom.bin": b"KORVA BootROM 1.5/1 (DEVELOPMENT)\n"},
        f"'bootrom.bin' is a development boot ROM ('1.5/1 (DEVELOPMENT)'), so 'bootrom' {AGAIN}",
    ),
    "a development boot ROM that its manifest line names as one": (
        {
            "manifest": ROM_MANIFEST.replace(b"version=1.5/1", b"version=1.5/1 (DEVELOPMENT)"),
            "bootrom.bin": b"KORVA BootROM 1.5/1 (DEVELOPMENT)\n",
        },
        "'bootrom.bin' is a development boot ROM",
    ),
    "a version that holds a NUL": (
        {"manifest": ROM_MANIFEST.replace(b"version=2.8", b"version=2\x008")},
        "the version '2\\x008' holds a NUL",
    ),
    "a boot monitor whose mark is too early": ({"brax.bin": BRAX[0x1000:]}, "'brax.bin' has no version mark"),
    "a boot monitor whose version runs into the erased flash": (
        {"brax.bin": BRAX[: BRAX.index(b"0002") + 4]},
        "'brax.bin' is marked as version '1.0.633-0002\\xff",
    ),
    "a compressed boot monitor of another version": (
        {
            "manifest": ROM_MANIFEST.replace(b"brax=brax.bin", b"brax.Z=brax.ZLB"),
            "brax.bin": None,
            "brax.ZLB": gzip.compress(BRAX.replace(b"0002", b"0003")),
        },
        "'brax.ZLB' is marked as version '1.0.633-0003', not '1.0.633-0002' as in the manifest, so 'brax.Z'",
    ),
    # The module reads member after member only while no padding lies between them.
    "a compressed boot monitor whose second part the module would not read": (
        {
            "manifest": ROM_MANIFEST.replace(b"brax=brax.bin", b"brax.Z=brax.ZLB"),
            "brax.bin": None,
            "brax.ZLB": gzip.compress(BRAX[:0x1000]) + b"\0" + gzip.compress(BRAX[0x1000:]),
        },
        "'brax.ZLB' has no version mark",
    ),
    "a compressed boot monitor with a reserved flag": (
        {
            "manifest": ROM_MANIFEST.replace(b"brax=brax.bin", b"brax.Z=brax.ZLB"),
            "brax.bin": None,
            "brax.ZLB": (lambda packed: packed[:3] + bytes([packed[3] | 0x20]) + packed[4:])(gzip.compress(BRAX)),
        },
        "'brax.ZLB' does not decompress",
    ),
    "a recovery image of another kernel": ({"eri.uImage": ERI.replace(b"31.4", b"31.5")}, "'eri.uImage' has no"),
    "a recovery image of another version": (
        {"eri.uImage": ERI.replace(b"v131", b"v132")},
        "'eri.uImage' is marked as version 'v132_0304_54_15'",
    ),
    "an FPGA image of another version": (
        {"pmc_fpga.xsvf": b"KORVA PMC FPGA 2.9\n"},
        "'pmc_fpga.xsvf' is marked as version '2.9', not '2.8' as",
    ),
    "an FPGA image without its mark": ({"pmc_fpga.xsvf": noise(4000)}, "'pmc_fpga.xsvf' has no version mark"),
}


def gzip_members(image, count, extra=0):
    """The image in as many gzip members, each with an extra field of that many bytes, as BGZF and dictzip write."""
    step = -(-len(image) // count)
    members = []
    for start in range(0, len(image), step):
        plain = gzip.compress(image[start : start + step], mtime=0)
        field = struct.pack("<H", extra) + bytes(extra) if extra else b""
        members.append(plain[:3] + bytes([plain[3] | 0x04 * bool(extra)]) + plain[4:10] + field + plain[10:])
    return b"".join(members)


ROM = (SAMPLE_RELEASE / "bootrom.bin").read_bytes()
FPGA = (SAMPLE_RELEASE / "pmc_fpga.xsvf").read_bytes()
COMPRESSED_ROM = ROM_MANIFEST.replace(b"bootrom=bootrom.bin", b"bootrom.Z=rom.ZLB")
COMPRESSED_ROM_AND_FPGA = COMPRESSED_ROM.replace(b"pmcfpga=pmc_fpga.xsvf", b"pmcfpga.Z=f.ZLB")
FPGA_300 = b"KORVA PMC FPGA 300.1\n"
CR_MANIFEST = ROM_MANIFEST.replace(b"\n", b"\r")
RETURN_AFTER_COMMA = ROM_MANIFEST.replace(b"\n", b",\r", 1)
LONG_MANIFEST = ROM_MANIFEST + (b"comment=" + b"x" * 200 + b", version=1\n") * 5000
# Packages whose items the module would not program as their manifest says.
MISNAMED = {
    "an FPGA image whose numbers the card cannot hold": (
        {"manifest": ROM_MANIFEST.replace(b"version=2.8", b"version=300.1"), "pmc_fpga.xsvf": FPGA_300},
        "'pmc_fpga.xsvf' is marked as version '300.1', which the module reads as '44.1', not '300.1' as in",
    ),
    "two items for the boot ROM": (
        {"manifest": ROM_MANIFEST + b"bootrom.Z=rom.ZLB, version=1.5/2\n", "rom.ZLB": gzip.compress(BOOTROM)},
        "the manifest names both 'bootrom' and 'bootrom.Z', and each would program the region: keep one",
    ),
    "two items for the FPGA": (
        {"manifest": ROM_MANIFEST + b"pmcfpga.Z=f.ZLB, version=2.9\n", "f.ZLB": gzip.compress(b"KORVA PMC FPGA 2.9\n")},
        "the manifest names both 'pmcfpga' and 'pmcfpga.Z'",
    ),
    "one item twice": (
        {"manifest": ROM_MANIFEST + b"eri=eri.uImage, version=v131_0304_54_15\n"},
        "the manifest names 'eri' twice, and the module would take only the last line: keep one",
    ),
    "an item in capitals": (
        {"manifest": ROM_MANIFEST.replace(b"bootrom=", b"BOOTROM=")},
        "the manifest's item 'BOOTROM' is none that the module knows ('bootrom', 'brax',",
    ),
    "a name that differs in a letter other than A to Z": (
        {
            "manifest": ROM_MANIFEST.replace(b"bootrom=bootrom.bin", b"bootrom=b\xd6otrom.bin"),
            "bootrom.bin": None,
            "b\xf6otrom.bin": (SAMPLE_RELEASE / "bootrom.bin").read_bytes(),
        },
        "the manifest names 'b\xd6otrom.bin', which is not in the archive",
    ),
    "a compressed image that would be expanded over another member": (
        {
            "manifest": ROM_MANIFEST.replace(b"pmcfpga=pmc_fpga.xsvf", b"pmcfpga.Z=ERI.uImage.ZLB"),
            "ERI.uImage.ZLB": gzip.compress(b"KORVA PMC FPGA 2.8\n"),
        },
        "'ERI.uImage.ZLB' would be expanded over 'ERI.uImage', which is in /ram already",
    ),
    "a compressed image that would be expanded over the package": (
        {
            "manifest": ROM_MANIFEST.replace(b"pmcfpga=pmc_fpga.xsvf", b"pmcfpga.Z=hsp.tar.ZLB"),
            "hsp.tar.ZLB": gzip.compress(b"KORVA PMC FPGA 2.8\n"),
        },
        "'hsp.tar.ZLB' would be expanded over 'hsp.tar'",
    ),
    "a compressed image that would be expanded into no file": (
        {
            "manifest": ROM_MANIFEST.replace(b"pmcfpga=pmc_fpga.xsvf", b"pmcfpga.Z=./.ZLB"),
            ".ZLB": gzip.compress(b"KORVA PMC FPGA 2.8\n"),
        },
        "'./.ZLB' would be expanded into './', which names no file",
    ),
    # The module expands only a name that ends in ".ZLB", and programs any other file as it stands.
    "a compressed image named in lower case": (
        {"manifest": COMPRESSED_ROM.replace(b"rom.ZLB", b"rom.zlb"), "rom.zlb": gzip.compress(ROM)},
        "'rom.zlb' of the item 'bootrom.Z' is a gzip stream, but the module expands only a name ending '.ZLB', in "
        "capitals, and would program 'rom.zlb' as it stands",
    ),
    "a stored gzip named in lower case": (
        {"manifest": COMPRESSED_ROM.replace(b"rom.ZLB", b"rom.Zlb"), "rom.Zlb": gzip.compress(ROM, compresslevel=0)},
        "'rom.Zlb' of the item 'bootrom.Z' is a gzip stream, but the module expands only a name ending '.ZLB'",
    ),
    "a boot ROM that is a gzip stream": (
        {"manifest": ROM_MANIFEST.replace(b"=bootrom.bin", b"=rom.gz"), "rom.gz": gzip.compress(ROM, compresslevel=0)},
        "'rom.gz' of the item 'bootrom' is a gzip stream, but the module expands only a name ending '.ZLB'",
    ),
    "a compressed boot ROM that expands into a gzip stream": (
        {"manifest": COMPRESSED_ROM, "rom.ZLB": gzip.compress(gzip.compress(ROM))},
        "'rom.ZLB' expands into a gzip stream, which the module would program as it stands",
    ),
    # The module passes over an extra field a byte a tick: 30 such members took it beyond its half hour.
    "a boot ROM in members with the longest extra fields": (
        {"manifest": COMPRESSED_ROM, "rom.ZLB": gzip_members(ROM, 30, 65535)},
        "'rom.ZLB' brings the gzip members' extra fields to 1966050 bytes; the module waits a tick for each, so the "
        "package may have 4096 in all",
    ),
    "extra fields that only two images together make too long": (
        {
            "manifest": COMPRESSED_ROM_AND_FPGA,
            "rom.ZLB": gzip_members(ROM, 2, 2000),
            "f.ZLB": gzip_members(FPGA, 1, 97),
        },
        "'f.ZLB' brings the gzip members' extra fields to 4097 bytes",
    ),
    "a manifest of comments alone": (
        {"manifest": b"comment=Sample boot-flash package, version=1.80 2018-11-10\r\ncomment=more, version=1\r\n"},
        "the manifest names no item but comments, so nothing would be programmed",
    ),
    # Read as one line, which names the boot ROM and passes over the rest.
    "a manifest whose lines end in a carriage return": (
        {"manifest": CR_MANIFEST},
        f"the manifest's line {CR_MANIFEST.decode()[:80]!r} holds a carriage return within a name or value or after "
        "the version: the module ends a line at a line feed alone",
    ),
    # The comment's line, which passes over the boot ROM's.
    "a manifest with a carriage return after a version's comma": (
        {"manifest": RETURN_AFTER_COMMA},
        f"the manifest's line {RETURN_AFTER_COMMA.decode().split(chr(10))[0][:80]!r} holds a carriage return",
    ),
    "a manifest larger than the module reads": (
        {"manifest": LONG_MANIFEST},
        f"the manifest has {len(LONG_MANIFEST)} bytes, and the module reads one of at most 1048576",
    ),
}


@pytest.mark.parametrize("case", MISMARKED | MISNAMED)
def test_an_image_that_the_module_would_misread_is_refused_in_one_line(tmp_path, case):
    changes, complaint = (MISMARKED | MISNAMED)[case]
    (tmp_path / "hsp.tar").write_bytes(sample_package(changes))
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "out", package=tmp_path / "hsp.tar")
    assert packed.returncode == 1
    assert f"hsp.tar: {complaint}" in packed.stderr and packed.stderr.count("\n") == 1, packed.stderr
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize(
    "changes",
    [
        # Plain gzip, and many members whose extra fields, as BGZF and dictzip write them, reach the bound.
        {
            "manifest": COMPRESSED_ROM_AND_FPGA,
            "bootrom.bin": None,
            "pmc_fpga.xsvf": None,
            "rom.ZLB": gzip.compress(ROM),
            "f.ZLB": gzip_members(FPGA, 16, 256),
        },
        # Compressed items may name images in the clear, which the module programs as they stand: the shell's ch
        # takes the expansion card's FPGA only so.
        {"manifest": ROM_MANIFEST.replace(b"bootrom=", b"bootrom.Z=").replace(b"pmcfpga=", b"pmcfpga.Z=")},
        # The module trims a carriage return at either end of a name or value, as it does a blank.
        {
            "manifest": ROM_MANIFEST.replace(b"=", b"=\r").replace(b", ", b"\r, ").replace(b"\n", b"\r\n")
            .replace(b"\r\n", b",\r\n", 1)
        },
    ],
    ids=["compressed", "in the clear", "returns around names and values"],
)
def test_images_compressed_as_the_packer_takes_them_are_programmed_once(tmp_path, make_board, changes):
    (tmp_path / "hsp.tar").write_bytes(sample_package(changes))
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "out", package=tmp_path / "hsp.tar")
    assert packed.returncode == 0, packed.stderr

    board = make_board().deliver((tmp_path / "out").read_bytes())
    first = board.run_to_end()
    assert first.returncode == 0 and first.stdout.count("Programming bootrom flash") == 1, first.stdout
    assert_installed(board)
    board.deliver((tmp_path / "out").read_bytes())
    second = board.run_to_end()
    assert second.stdout.count("Update NOT required") == 5 and "Erasing" not in second.stdout, second.stdout


def test_the_sample_release_is_packed_and_nothing_else_is_left(tmp_path):
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "installer.out")
    assert packed.returncode == 0, packed.stderr
    assert list(files_below(tmp_path)) == ["installer.out"]
    assert verifies(tmp_path / "installer.out", APPLICATION)


# What the board would boot wrongly, or what cannot become the installer's file: the packer's arguments (files of the
# sample release by their name, others made in the test's folder), and the complaint.
MISREAD = {
    "a text as the kernel": ({"kernel": "passwd"}, "passwd: has no revision mark such as 'KORVA BSP 1.8/0'"),
    "the application as the kernel": ({"kernel": "appl.out"}, "appl.out: has no revision mark"),
    "the package as the kernel": ({"kernel": "hsp.tar"}, "hsp.tar: has no revision mark"),
    "a kernel whose mark has no revision": ({"kernel": "unrevised"}, "unrevised: its revision mark 'KORVA BSP 1.8'"),
    "the kernel as the application too": ({"application": "vxWorks"}, "vxWorks: is given as the kernel too"),
    "a copy of the kernel as the application": ({"application": "kernel"}, "kernel: is given as the kernel too"),
    "the application as the package too": ({"package": "appl.out"}, "appl.out: is given as the application too"),
    "an existing folder as the output": ({"output": "folder"}, "folder: is a folder; -o names the file to write"),
    "the current folder as the output": ({"output": ".", "cwd": "folder"}, ".: is a folder"),
    "the kernel as the output": ({"kernel": "kernel", "output": "kernel"}, "kernel: is given as the kernel too"),
    "a folder that is not there": ({"output": "missing/out"}, "missing: is not a folder"),
    "an endless device as the package": ({"package": "/dev/zero"}, "/dev/zero: is not a plain file"),
    "a pipe that nobody writes as the kernel": ({"kernel": "pipe"}, "pipe: is not a plain file"),
    "a folder as the application": ({"application": "folder"}, "folder: is not a plain file"),
}


def snapshot(folder):
    return {path: path.read_bytes() if path.is_file() else None for path in folder.rglob("*")}


@pytest.mark.parametrize("case", MISREAD)
def test_what_would_be_misread_is_refused_in_one_line_and_leaves_nothing(tmp_path, case):
    (tmp_path / "passwd").write_text("root:x:0:0:root:/root:/bin/bash\n")
    (tmp_path / "unrevised").write_bytes(b"KORVA BSP 1.8\n" + bytes(100))
    (tmp_path / "kernel").write_bytes((SAMPLE_RELEASE / "vxWorks").read_bytes())
    (tmp_path / "folder").mkdir()
    os.mkfifo(tmp_path / "pipe")
    before = snapshot(tmp_path)

    arguments, complaint = MISREAD[case]
    files = {role: tmp_path / name for role, name in arguments.items() if role not in ("output", "cwd")}
    files = {role: path if path.exists() else SAMPLE_RELEASE / path.name for role, path in files.items()}
    output = arguments.get("output", "out")
    output = output if output == "." else tmp_path / output
    packed = make_installer(SAMPLE_RELEASE, output, cwd=tmp_path / arguments.get("cwd", ""), **files)
    assert packed.returncode == 1
    assert complaint in packed.stderr and packed.stderr.count("\n") == 1, packed.stderr
    assert snapshot(tmp_path) == before
    assert sorted(path.name for path in SAMPLE_RELEASE.iterdir()) == sorted(RELEASE_FILES)


def readme_steps(heading):
    """The commands of the README's first code block under a heading, one list of words each."""
    text = (REPOSITORY / "README.md").read_text()
    block = text[text.index(heading) :].split("```\n", 2)[1]
    return [shlex.split(line) for line in block.replace("\\\n", " ").splitlines()]


def test_the_readmes_own_images_steps_install_and_leave_only_what_git_ignores(tmp_path):
    if not (REPOSITORY / ".git").exists():
        pytest.skip("not a clone")
    places = {"build/": f"{BUILD}/", "tools/": f"{REPOSITORY}/tools/", "examples/": f"{REPOSITORY}/examples/"}
    for words in readme_steps("## Installing your own images"):
        for start, place in places.items():
            words[0] = place + words[0].removeprefix(start) if words[0].startswith(start) else words[0]
        fast = ["--fast"] if words[1:2] == ["run"] else []
        done = subprocess.run(words + fast, cwd=tmp_path, stdin=subprocess.DEVNULL, capture_output=True, check=False)
        assert done.returncode == 0, (words, done.stderr)
    assert b"The controller would now start" in done.stdout

    left = sorted(path.name for path in tmp_path.iterdir())
    assert left == ["installer.out", "my-release", "myboard"]
    # As git sees them in the repository's root.
    names = [name + "/" if (tmp_path / name).is_dir() else name for name in left]
    ignored = subprocess.run(["git", "check-ignore", "--no-index", *names], cwd=REPOSITORY, capture_output=True)
    assert ignored.stdout.decode().split() == names


# Marks that are read as the manifest's versions, though they stand otherwise than in the sample release.
UNUSUAL_MARKS = {
    "bootrom.bin": b"KORVA BootROM 1.5/1 build 7\0" + noise(3000),
    "brax.bin": bytes(0x1800) + b"KOR Version   vendor 1.0.633-0002\n" + noise(3000),
    "eri.uImage": bytes(32) + b"Linux-2.6.31.4_v131_0304_54_15\0" + noise(3000),
    "pmc_fpga.xsvf": b"KORVA PMC FPGA 2.08\n" + noise(3000),
}


def test_images_that_the_packer_takes_are_not_programmed_again(tmp_path, make_board):
    (tmp_path / "hsp.tar").write_bytes(sample_package(UNUSUAL_MARKS))
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "out", package=tmp_path / "hsp.tar")
    assert packed.returncode == 0, packed.stderr

    board = make_board().deliver((tmp_path / "out").read_bytes())
    for _ in range(2):
        run = board.run_to_end()
        assert run.returncode == 0 and "The controller would now start" in run.stdout, run.stdout
        board.deliver((tmp_path / "out").read_bytes())
    assert run.stdout.count("Update NOT required") == 5, run.stdout
    assert "Update required" not in run.stdout and "Erasing" not in run.stdout, run.stdout
