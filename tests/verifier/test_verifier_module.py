"""TAssemblyModule: making containers, and loading them."""

import hashlib

import pefile

from containers import RT_RCDATA, RT_STRING, metadata_block, remove_metadata
from windows import disk_full_at, windows_path

FAILED = 100


def resources(container):
    """The bytes of each resource, by type, name and language."""
    image = pefile.PE(data=container.read_bytes())
    return {
        (kind.id, name.id or str(name.name), language.id): image.get_data(
            language.data.struct.OffsetToData, language.data.struct.Size
        )
        for kind in image.DIRECTORY_ENTRY_RESOURCE.entries
        for name in kind.directory.entries
        for language in name.directory.entries
    }


def test_packing_replaces_the_file_its_name_and_its_digest(windows, workshop, firmware):
    container = workshop.pack(workshop.new_file("an earlier release.bin", bytes(50_000)))
    assert windows.driver("pack", container, firmware) == (0, ["plain: Done!"])

    digest = hashlib.sha256(firmware.read_bytes()).hexdigest()
    assert resources(container) == {
        (RT_RCDATA, "FILE_DATA", 0): firmware.read_bytes(),
        (RT_STRING, 63, 9): metadata_block(["first", *[""] * 7, "firmware.bin", digest, *[""] * 5, "last"]),
    }


def test_failed_write_is_not_reported_as_done(windows, workshop):
    file = workshop.new_file("large.bin", bytes(4_000_000))
    code, [message] = windows.driver("pack", workshop.template(), file, **disk_full_at(3_000_000))
    assert code == FAILED
    assert message.startswith("plain: ") and message != "plain: Done!"


def test_refused_file_leaves_the_earlier_one_with_its_metadata(windows, workshop, unsigned):
    before = resources(unsigned)
    assert windows.driver("pack", unsigned, workshop.new_file("empty.bin", b"")) == (FAILED, ["plain: Invalid data."])
    assert resources(unsigned) == before


def test_packing_that_cannot_start_changes_nothing(windows, workshop, firmware, tmp_path):
    for container, file in [
        (workshop.template(), tmp_path / "missing"),
        (remove_metadata(workshop.template()), firmware),
        (workshop.set_metadata(workshop.template(), metadata_block(["short"])), firmware),
    ]:
        before = container.read_bytes()
        code, [message] = windows.driver("pack", container, file)
        assert code == FAILED and message.startswith("thrown: ")
        assert container.read_bytes() == before


def test_load_errors_name_the_file_and_the_cause(windows, firmware, tmp_path):
    def load(path):
        return windows.driver("pack", path, firmware).lines

    assert load("") == ["thrown: Executable file not specified"]
    assert load(tmp_path / "missing") == [f"thrown: {windows_path(tmp_path)}\\missing is not found"]

    what, why = load(firmware)
    assert what == f"thrown: Can not load {windows_path(firmware)}"
    assert why.startswith("System giving error message: ") and not why.endswith(": ")


def test_only_another_path_unloads_the_module(windows, unsigned, firmware, tmp_path):
    path = windows_path(unsigned)
    kept = windows.driver("rename-and-extract", path, path.upper(), tmp_path)
    assert kept == (0, [path, firmware.name, str(firmware.stat().st_size)])
    assert windows.driver("rename-and-extract", path, "other.exe", tmp_path) == (7, ["other.exe", "", "-1"])
