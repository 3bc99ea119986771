"""parvistel.exe on the command line, and the messages that the same operations give in the wizard."""

import random
import shutil
import struct

import pefile
import pytest
from cryptography.x509.oid import ExtendedKeyUsageOID

from containers import PUBLISHER, RT_RCDATA, RT_STRING, Identity, metadata_naming, patched_resource, remove_metadata
from windows import BUILD, disk_full_at, windows_path


def contents(folder):
    return {path.name: path.read_bytes() for path in folder.iterdir()}


def signed_as(name, **traits):
    return lambda workshop, file: Identity(name, workshop.root, **traits).sign(file)


def signed_through_intermediate(workshop, file):
    intermediate = Identity("Intermediate", workshop.root, authority=True)
    Identity(PUBLISHER, intermediate).sign(file, intermediate)


def left_unsigned(workshop, file):
    pass


def self_signed(workshop, file):
    Identity(PUBLISHER).sign(file)


def forged_under(root_name, *, enclosed):
    def forge(workshop, file):
        root = Identity(root_name, authority=True)
        Identity(PUBLISHER, root).sign(file, *[root] * enclosed)

    return forge


def forged_by_another_publisher(workshop, file):
    forger = Identity("Somebody Else", workshop.root)
    Identity(PUBLISHER, forger).sign(file, forger)


def tampered(workshop, file):
    file.write_bytes(workshop.sign(file).read_bytes().replace(b"\xfe\xffend", b"\xfe\xffEnd"))


def with_certificate_table(change):
    def rewrite(workshop, file):
        image = workshop.sign(file).read_bytes()
        headers = pefile.PE(data=image, fast_load=True).OPTIONAL_HEADER
        directory = headers.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
        table = change(image[directory.VirtualAddress :])
        rewritten = bytearray(image[: directory.VirtualAddress] + table)
        struct.pack_into("<I", rewritten, directory.get_field_absolute_offset("Size"), len(table))
        file.write_bytes(rewritten)

    return rewrite


def with_metadata(block):
    return lambda workshop, file: workshop.sign(workshop.set_metadata(file, block))


def carrying_the_name(name):
    return with_metadata(metadata_naming(name))


def carrying_nothing(workshop, file):
    shutil.copyfile(workshop.sign(workshop.template()), file)


def replaced_by(data):
    return lambda workshop, file: file.write_bytes(data)


def certificate_table_offset(image):
    headers = pefile.PE(data=image, fast_load=True).OPTIONAL_HEADER
    return headers.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]].VirtualAddress


def with_resource(kind, to_the_table=False, **fields):
    """Signed after its resource's entry has been given other values, such as a size beyond the container's end. The
    values are made from the room that the resource has up to the signed file's end, or up to its certificate table."""

    def rewrite(workshop, file):
        # The signature is added at the end, and takes the same room whatever it signs.
        copy = workshop.sign(workshop.new_file("copy.exe", file.read_bytes())).read_bytes()
        end = certificate_table_offset(copy) if to_the_table else len(copy)
        image = pefile.PE(data=file.read_bytes(), fast_load=True)
        with patched_resource(file, kind) as resource:
            data = resource.directory.entries[0].data.struct
            room = end - image.get_offset_from_rva(data.OffsetToData)
            for name, value in fields.items():
                setattr(data, name, value(room))
        assert workshop.sign(file).stat().st_size == len(copy)

    return rewrite


def changed_at_the_end(prepare):
    """Then two bytes changed where the signature does not look: the end of its own certificate table."""

    def rewrite(workshop, file):
        prepare(workshop, file)
        image = file.read_bytes()
        file.write_bytes(image[:-2] + bytes(255 - byte for byte in image[-2:]))

    return rewrite


def with_entry_at(kind, offset):
    """Signed after its resource's entry, which holds where the resource lies and its size, has been moved."""

    def rewrite(workshop, file):
        with patched_resource(file, kind) as resource:
            resource.directory.entries[0].struct.OffsetToData = offset
        workshop.sign(file)

    return rewrite


def over_the_headers(start, end, headers_size):
    """Signed after the carried file has been moved over the file's bytes from `start` to `end`, which a section without
    raw data of its own is made to map from the file's first byte, while the headers claim to be `headers_size` long."""

    def rewrite(workshop, file):
        image = pefile.PE(data=file.read_bytes(), fast_load=True)
        image.OPTIONAL_HEADER.SizeOfHeaders = headers_size
        [bss] = (section for section in image.sections if section.Name.rstrip(b"\0") == b".bss")
        bss.PointerToRawData, bss.SizeOfRawData = 0, 0x200
        file.write_bytes(image.write())
        with patched_resource(file, RT_RCDATA) as resource:
            data = resource.directory.entries[0].data.struct
            data.OffsetToData, data.Size = bss.VirtualAddress + start, end - start
        workshop.sign(file)

    return rewrite


def with_checksum_changed(prepare):
    """Then the headers' checksum changed, which no signature covers."""

    def rewrite(workshop, file):
        prepare(workshop, file)
        image = bytearray(file.read_bytes())
        offset = pefile.PE(data=bytes(image), fast_load=True).OPTIONAL_HEADER.get_field_absolute_offset("CheckSum")
        image[offset : offset + 4] = bytes(255 - byte for byte in image[offset : offset + 4])
        file.write_bytes(image)

    return rewrite


def language_entry(image, kind):
    """The entries of the resource of that kind by its name, and then by its one language."""
    [by_kind] = (each for each in image.DIRECTORY_ENTRY_RESOURCE.entries if each.id == kind)
    [by_name] = by_kind.directory.entries
    [by_language] = by_name.directory.entries
    return by_name, by_language


def steered_from_the_table(kind):
    """Signed with the carried file's directory of languages to be found just past the end, where the certificate table
    ends. Then a directory is put there, which no signature covers, that leads to the resource of that `kind`."""

    def rewrite(workshop, file):
        table_end = len(workshop.sign(workshop.new_file("copy.exe", file.read_bytes())).read_bytes())
        image = pefile.PE(data=file.read_bytes())
        root = image.get_offset_from_rva(image.OPTIONAL_HEADER.DATA_DIRECTORY[2].VirtualAddress)
        by_name, by_language = language_entry(image, RT_RCDATA)
        by_name.struct.OffsetToData = 0x80000000 | (table_end - root)
        language = by_language.struct.Name
        led_to = language_entry(image, kind)[1].struct.OffsetToData
        file.write_bytes(image.write())
        workshop.sign(file)

        added = struct.pack("<IIHHHHII", 0, 0, 0, 0, 0, 1, language, led_to)
        signed = bytearray(file.read_bytes() + added)
        table = pefile.PE(data=bytes(signed), fast_load=True).OPTIONAL_HEADER.DATA_DIRECTORY[4]
        assert table.VirtualAddress + table.Size == table_end
        # The table's size, and that of its one entry, which the signature does not cover either.
        struct.pack_into("<I", signed, table.get_field_absolute_offset("Size"), table.Size + len(added))
        [entry_length] = struct.unpack_from("<I", signed, table.VirtualAddress)
        struct.pack_into("<I", signed, table.VirtualAddress, entry_length + len(added))
        file.write_bytes(signed)

    return rewrite


def past_the_end(room):
    """A size that takes the resource one byte beyond the end of the file, as it is loaded."""
    return room + 1


# What is done to an unsigned container that carries firmware.bin; the exit codes of Verify and of Extract.
CONTAINERS = {
    "first publisher": (signed_as("Tarvex Canada"), 0, 0),
    "second publisher": (signed_as("LUMENAR"), 0, 0),
    "third publisher": (signed_as("Tarvex Corvel"), 0, 0),
    "intermediate authority": (signed_through_intermediate, 0, 0),
    "missing": (lambda workshop, file: file.unlink(), 1, 1),
    "unsigned": (left_unsigned, 2, 2),
    "no executable": (replaced_by(b"MZ and no more"), 2, 2),
    "no bytes": (replaced_by(b""), 2, 2),
    "tampered": (tampered, 2, 2),
    "entry of endless length": (with_certificate_table(lambda table: b"\xf8\xff\xff\xff" + table[4:]), 2, 2),
    "not for signing code": (signed_as(PUBLISHER, usage=ExtendedKeyUsageOID.SERVER_AUTH), 2, 2),
    "self-signed": (self_signed, 2, 2),
    "unknown root": (forged_under("Unknown Root", enclosed=True), 2, 2),
    "absent root": (forged_under("Unknown Root", enclosed=False), 2, 2),
    "root with a trusted name": (forged_under("Test Root", enclosed=False), 2, 2),
    "issuer is no authority": (forged_by_another_publisher, 2, 2),
    "another publisher": (signed_as("Somebody Else"), 3, 3),
    "another letter case": (signed_as("Lumenar"), 3, 3),
    "longer name": (signed_as("Tarvex Canada Ltd"), 3, 3),
    "look-alike letter": (signed_as("LUMEN\N{LATIN CAPITAL LETTER A WITH MACRON}R"), 3, 3),
    "null in the signer's name": (signed_as("LUMENAR\0 and sons"), 3, 3),
    "two entries": (with_certificate_table(lambda table: table * 2), 3, 3),
    "name with directory steps": (carrying_the_name("..\\../up\\firmware.bin"), 0, 0),
    "name with a slash last": (carrying_the_name("..\\../firmware.bin"), 0, 0),
    "name with a drive": (carrying_the_name("C:firmware.bin"), 0, 0),
    **{
        f"name {name!r}": (carrying_the_name(name), 0, 6)
        for name in ("", ".", "..", ".. ", "NUL", "con .txt", "Com1.bin", "LPT\N{SUPERSCRIPT TWO}", "a.exe\0.txt")
    },
    "no carried file": (carrying_nothing, 0, 7),
    "no metadata": (lambda workshop, file: workshop.sign(remove_metadata(file)), 0, 7),
    "fifteen entries": (with_metadata(metadata_naming("firmware.bin")[:-2]), 0, 7),
    "entry beyond the block": (with_metadata(metadata_naming("firmware.bin")[:-2] + b"\xff\xff"), 0, 7),
    "carried file beyond the end": (with_resource(RT_RCDATA, Size=past_the_end), 0, 7),
    "carried file of endless size": (with_resource(RT_RCDATA, Size=lambda room: 0xFFFFFFFF), 0, 7),
    "metadata beyond the end": (with_resource(RT_STRING, Size=past_the_end), 0, 7),
    "metadata of endless size": (with_resource(RT_STRING, Size=lambda room: 0x7FFFFFFF), 0, 7),
    "carried file's entry beyond the end": (with_entry_at(RT_RCDATA, 0x7FFFFFF0), 0, 7),
    # A resource that takes bytes of the certificate table carries what nobody signed.
    "carried file to the end": (with_resource(RT_RCDATA, Size=lambda room: room), 2, 2),
    "carried file to the end, changed there": (changed_at_the_end(with_resource(RT_RCDATA, Size=lambda room: room)), 2, 2),
    "carried file one byte into the table": (with_resource(RT_RCDATA, True, Size=lambda room: room + 1), 2, 2),
    "metadata to the end": (with_resource(RT_STRING, Size=lambda room: room), 2, 2),
    "metadata's entry beyond the end": (with_entry_at(RT_STRING, 0x7FFFFFF0), 0, 7),
    # The signature leaves out the headers' checksum and the place of the certificate table, whatever the headers say of
    # their own size.
    **{
        f"carried file over the checksum, headers stated {size:#x} long": (over_the_headers(0xC0, 0x140, size), 2, 2)
        for size in (0x40, 0)
    },
    "carried file over the checksum, changed after signing": (
        with_checksum_changed(over_the_headers(0xC0, 0x140, 0x40)),
        2,
        2,
    ),
    "carried file over the table's place alone": (over_the_headers(0x12C, 0x140, 0x40), 2, 2),
    # The directories that lead to a resource choose which signed bytes it is.
    "carried file's directory in the certificate table": (steered_from_the_table(RT_RCDATA), 2, 2),
    "carried file's directory in the certificate table, leading to the metadata": (
        steered_from_the_table(RT_STRING),
        2,
        2,
    ),
}


@pytest.mark.parametrize("prepare, verify_code, extract_code", CONTAINERS.values(), ids=CONTAINERS)
def test_exit_codes(windows, workshop, unsigned, firmware, tmp_path, prepare, verify_code, extract_code):
    prepare(workshop, unsigned)
    assert windows.parvistel("/Verify", unsigned) == verify_code
    assert windows.parvistel("/Extract", unsigned, tmp_path) == extract_code
    assert contents(tmp_path) == (contents(firmware.parent) if extract_code == 0 else {})


def test_a_resource_may_end_where_the_signed_bytes_end(windows, workshop, unsigned, firmware, tmp_path):
    with_resource(RT_RCDATA, True, Size=lambda room: room)(workshop, unsigned)
    assert windows.parvistel("/Verify", unsigned) == 0
    assert windows.parvistel("/Extract", unsigned, tmp_path) == 0
    image = unsigned.read_bytes()
    extracted = (tmp_path / firmware.name).read_bytes()
    assert extracted.startswith(firmware.read_bytes())
    assert image[: certificate_table_offset(image)].endswith(extracted)


def test_a_resource_may_lie_over_signed_bytes_of_the_headers(windows, workshop, unsigned, tmp_path):
    over_the_headers(0x140, 0x180, 0x40)(workshop, unsigned)
    assert windows.parvistel("/Extract", unsigned, tmp_path) == 0
    assert (tmp_path / "firmware.bin").read_bytes() == unsigned.read_bytes()[0x140:0x180]


def test_arguments(windows, container, unsigned, tmp_path):
    missing = tmp_path / "missing"
    cases = [
        (0, "-vERIFY", container),
        (1, container, "/Verify"),
        (1, container, "/Extract", tmp_path),
        (1, "/Verify", "  "),
        (1, "/Verify", tmp_path),
        (2, "/Extract", unsigned, missing),
        (4, "-extract", container, missing),
        (4, "/Extract", container, ""),
        (4, "/Extract", container, " "),
        (4, "/Extract", container, unsigned),
        (99, "/Verify"),
        (99, "Verify", container),
        (99, "--Verify", container),
        (99, "/Verify", container, tmp_path),
        (99, "/Extract", container),
        (99, "/Extract", container, tmp_path, "more"),
    ]
    assert [(windows.parvistel(*words, cwd=tmp_path), *words) for _, *words in cases] == cases
    assert contents(tmp_path) == {}


# Devices, which would give bytes for ever or none, and names that the loader takes for another file: none is a
# container to either command.
@pytest.mark.parametrize(
    "name",
    ["CON", "conin$", "CONOUT$", "\\\\.\\CON", "COM1", "AUX", "NUL", "C:\\CON.sfc", "\\\\.\\pipe\\none"]
    + ["\\??\\", "\\\\.\\"],
)
def test_only_a_file_on_a_disk_is_a_container(windows, container, tmp_path, name):
    # A prefix alone stands before the container's own path.
    name = name + windows_path(container) if name.endswith("\\") else name
    assert (windows.parvistel("/Verify", name), windows.parvistel("/Extract", name, tmp_path)) == (1, 1)
    assert contents(tmp_path) == {}


@pytest.mark.parametrize("name, size", [("large.out", 20_000_001), ("console.com1", 1), ("прошивка 固件 🙂.bin", 100)])
def test_file_arrives_unchanged(workshop, name, size):
    data = random.Random(size).randbytes(size)
    assert workshop.deliver(workshop.new_file(name, data)).read_bytes() == data


def end_of_resource_section(container):
    image = pefile.PE(data=container.read_bytes(), fast_load=True)
    directory = image.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]]
    section = image.get_section_by_rva(directory.VirtualAddress)
    return section.VirtualAddress + section.SizeOfRawData


@pytest.mark.parametrize("at_the_end", [False, True], ids=["within the section", "at the end of the section"])
def test_empty_file_is_extracted(windows, workshop, unsigned, tmp_path, at_the_end):
    end = end_of_resource_section(unsigned)
    with patched_resource(unsigned, RT_RCDATA) as carried:
        data = carried.directory.entries[0].data.struct
        data.Size = 0
        if at_the_end:
            data.OffsetToData = end
    assert windows.parvistel("/Extract", workshop.sign(unsigned), tmp_path) == 0
    assert contents(tmp_path) == {"firmware.bin": b""}


def test_paths_outside_ascii(windows, container, firmware, tmp_path):
    folder = tmp_path / "папка 目录"
    folder.mkdir()
    assert windows.parvistel("/Extract", container.rename(tmp_path / "πακέτο.sfc"), folder) == 0
    assert contents(folder) == contents(firmware.parent)


# Windows looks a folder up without the blanks and dots at the end of its name.
@pytest.mark.parametrize("ending", ["", "\\", "/", " ", "  ", ".", ". .", "\\."])
def test_earlier_output_is_replaced_however_the_folder_ends(windows, container, firmware, tmp_path, ending):
    (tmp_path / firmware.name).write_bytes(b"longer than the new file" * 1000)
    assert windows.parvistel("/Extract", container, windows_path(tmp_path) + ending) == 0
    assert contents(tmp_path) == contents(firmware.parent)


def path_of_length(folder, length, part, ending=""):
    """A path below `folder` of `length` characters as Windows counts them, made of folders named `part`."""

    def room(path):
        return length - len(windows_path(path)) - 1 - len(ending)

    while room(folder) > len(part) + 1:
        folder /= part
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / ((part * 2)[: room(folder)] + ending)
    assert len(windows_path(path).encode("utf-16-le")) == 2 * length
    return path


@pytest.mark.parametrize("part, length", [("d" * 50, 320), ("ファームウェア" * 6, 315), ("d" * 200, 1000)])
def test_folder_of_any_length(windows, container, firmware, tmp_path, part, length):
    folder = path_of_length(tmp_path, length, part)
    folder.mkdir()
    assert windows.parvistel("/Extract", container, folder) == 0
    assert contents(folder) == contents(firmware.parent)


# Windows loads no file whose full path has MAX_PATH characters, and so neither command takes one. A name without a dot
# reaches the loader with one added, as it would otherwise look for another file.
@pytest.mark.parametrize(
    "part, length, ending, code",
    [
        ("c" * 50, 259, ".sfc", 0),
        ("c" * 50, 260, ".sfc", 1),
        ("コンテナ" * 10, 330, ".sfc", 1),
        ("c" * 50, 330, ".sfc", 1),
        ("c" * 50, 258, "", 0),
        ("c" * 50, 259, "", 1),
    ],
)
def test_container_path_gets_the_same_answer_from_both(
    windows, container, firmware, tmp_path, part, length, ending, code
):
    path = container.rename(path_of_length(tmp_path / "in", length, part, ending=ending))
    folder = tmp_path / "out"
    folder.mkdir()
    assert (windows.parvistel("/Verify", path), windows.parvistel("/Extract", path, folder)) == (code, code)
    assert contents(folder) == (contents(firmware.parent) if code == 0 else {})


@pytest.mark.parametrize("folder_name", ["Firmware", "New Firmware"])
def test_quoted_folder_may_end_with_a_backslash(windows, container, firmware, tmp_path, folder_name):
    folder = tmp_path / folder_name
    folder.mkdir()
    start = f'parvistel /Extract "{windows_path(container)}" "{windows_path(folder)}'
    endings = [
        (0, '\\"'),
        (0, '\\\\"'),  # the backslash doubled, as the C runtime's own quoting has it
        (99, '\\" more'),
        (99, '\\"  "more"'),
    ]
    assert [(windows.parvistel_as_typed(start + ending), ending) for _, ending in endings] == endings
    assert contents(folder) == contents(firmware.parent)


@pytest.mark.parametrize("before", [{}, {"firmware.bin": b"earlier"}], ids=["empty folder", "earlier output"])
def test_failed_copy_leaves_the_folder_as_it_was(windows, workshop, tmp_path, before):
    container = workshop.sign(workshop.pack(workshop.new_file("firmware.bin", bytes(2_000_000))))
    for name, data in before.items():
        (tmp_path / name).write_bytes(data)
    assert windows.parvistel("/Extract", container, tmp_path, **disk_full_at(1_000_000)) == 6
    assert contents(tmp_path) == before


def test_container_does_not_overwrite_itself(windows, container, firmware, tmp_path):
    container = container.rename(tmp_path / firmware.name)
    before = contents(tmp_path)
    assert windows.parvistel("/Extract", container, tmp_path) == 6
    assert contents(tmp_path) == before


def test_container_cannot_be_swapped_after_the_check(windows, container, tmp_path):
    outcome = windows.driver("extract-under-attack", container, tmp_path)
    assert outcome.lines[:2] == ["write refused", "delete refused"]
    assert outcome.code == 0


@pytest.mark.parametrize("name, decoy", [("update", "update.dll"), ("update.exe", "program/update.exe")])
def test_the_verified_file_is_the_one_extracted(windows, workshop, container, firmware, tmp_path, name, decoy):
    program = tmp_path / "program" / "parvistel.exe"
    program.parent.mkdir()
    shutil.copy(BUILD / program.name, program)
    container.rename(tmp_path / name)
    workshop.pack(workshop.new_file("malware.bin", b"unsigned")).rename(tmp_path / decoy)

    folder = workshop.new_folder()
    assert windows.run(program, "/Extract", name, folder, cwd=tmp_path).code == 0
    assert contents(folder) == contents(firmware.parent)


@pytest.mark.parametrize(
    "case, verifying, extracting, text",
    [
        ("missing", "warning", "error", "Please select an assembly or container to be verified."),
        ("unsigned", "error", "warning", "The selected assembly or container does not have a digital signature."),
        (
            "another publisher",
            "error",
            "warning",
            "The selected assembly or container is not signed with an appropriate digital certificate.",
        ),
        ("name 'NUL'", None, "error", "Unable to create output file in target folder"),
        ("no metadata", None, "warning", "The selected assembly does not contain any content that can be extracted."),
    ],
)
def test_failure_messages(windows, workshop, unsigned, tmp_path, case, verifying, extracting, text):
    prepare, *_ = CONTAINERS[case]
    prepare(workshop, unsigned)
    assert windows.driver("extract", unsigned, tmp_path).lines == [f"{extracting}: {text}"]
    if verifying:
        assert windows.driver("verify", unsigned).lines == [f"{verifying}: {text}"]
