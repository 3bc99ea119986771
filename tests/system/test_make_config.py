"""The configuration tool's files, as an independent S-record reader sees them."""

import subprocess

import pytest
from board import BUILD, REPOSITORY


def make_config(description, output, *options):
    command = [BUILD / "tools/make-config", description, "-o", output, *options]
    return subprocess.run(command, capture_output=True, text=True)


@pytest.mark.parametrize("partitions", ["", "partitions 5"])
def test_s_records_hold_the_image(tmp_path, partitions):
    description, records, image = (tmp_path / name for name in ("test.cfg", "device.shx", "config.bin"))
    description.write_text(f'include "{REPOSITORY}/examples/sample.cfg"\n{partitions}\n')
    assert make_config(description, records).returncode == 0
    assert make_config(description, image, "--binary").returncode == 0

    assert {line[:2] for line in records.read_text().splitlines()} == {"S3", "S9"}
    summary = subprocess.run(["srec_info", records], capture_output=True, text=True, check=True).stdout
    assert f"50010000 - {0x50010000 + image.stat().st_size - 1:08X}" in summary
    to_binary = ["srec_cat", records, "-offset", "-0x50010000", "-o", "-", "-binary"]
    assert subprocess.run(to_binary, capture_output=True, check=True).stdout == image.read_bytes()


def test_a_faulty_description_names_its_line_and_writes_nothing(tmp_path):
    (tmp_path / "outer.cfg").write_text("name X\ninclude inner.cfg\n")
    (tmp_path / "inner.cfg").write_text("\n\ninclude outer.cfg\n")
    result = make_config(tmp_path / "outer.cfg", tmp_path / "device.shx")
    assert result.returncode == 1
    assert "inner.cfg:3: " in result.stderr
    assert "the files include one another" in result.stderr
    assert not (tmp_path / "device.shx").exists()


# Descriptions of files in one folder, and the one complaint, with the file and line it names.
FAULTY = {
    "a long name": ({"top.cfg": 'table T size=1\nname "SEVENTEEN LETTERS"\n'}, "top.cfg:2: a configuration's name"),
    "a long table name": ({"top.cfg": "\ntable NINELETTER size=1\n"}, "top.cfg:2: table NINELETTER: a name has 1 to 8"),
    "too many records": ({"top.cfg": "table T size=1 capacity=1\nrecords 2\n"}, "top.cfg:1: table T: the records exceed"),
    "a table twice": ({"top.cfg": "include t.cfg\n", "t.cfg": "table T size=1\ntable t size=1\n"}, "t.cfg:2: table T:"),
    "a file that includes itself": ({"top.cfg": "table T size=1\ninclude top.cfg\n"}, "top.cfg:2: the files include"),
    "files that include each other": ({"top.cfg": "include b.cfg\n", "b.cfg": "\ninclude top.cfg\n"}, "b.cfg:2: the files"),
    "an empty description": ({"top.cfg": ""}, "top.cfg: defines no table"),
    "one without tables": ({"top.cfg": "name X\ninclude none.cfg\n", "none.cfg": "# none\n"}, "top.cfg: defines no table"),
}


@pytest.mark.parametrize("case", FAULTY)
def test_each_fault_is_told_once_with_its_file_and_line(tmp_path, case):
    files, complaint = FAULTY[case]
    for name, text in files.items():
        (tmp_path / name).write_text(text)
    result = make_config(tmp_path / "top.cfg", tmp_path / "device.shx")
    assert result.returncode == 1
    assert result.stderr.startswith(f"make-config: {tmp_path}/") and result.stderr.count("\n") == 1
    assert complaint in result.stderr and result.stderr.count(".cfg:") == 1, result.stderr
    assert not (tmp_path / "device.shx").exists()
