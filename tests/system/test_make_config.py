"""The configuration tool's files, as an independent S-record reader sees them."""

import os
import resource
import stat
import subprocess

import pytest
from board import BUILD, REPOSITORY


def make_config(description, output, *options, **settings):
    command = [BUILD / "tools/make-config", description, "-o", output, *options]
    return subprocess.run(command, capture_output=True, text=True, **settings)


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
    "a very long value": ({"top.cfg": "table T size=1\nversion " + "9" * 100_000}, "top.cfg:2: '999"),
    "a long value of wide characters": ({"top.cfg": "table T size=1\nversion 9" + "é" * 100}, "top.cfg:2: '9éé"),
    "a long name of an included file": ({"top.cfg": "include " + "n" * 100_000 + "\n"}, "top.cfg:1: cannot read"),
    "a table too large": (
        {"top.cfg": "table A size=1\nrecord\ntable B size=60000 capacity=999\n"},
        "top.cfg:3: table B: the configuration does not fit into configuration memory with 65536 bytes left for the "
        "heap",
    ),
    "the default's name": ({"top.cfg": 'table T size=1\nname "DEFAULTED"\n'}, "top.cfg:2: DEFAULTED is the name of the"),
    "points that WIN cannot hold": (
        {"top.cfg": "table CFG_DCA size=64\nfield di u32\nrecord 0x80000000\n"},
        "top.cfg:1: table CFG_DCA: WIN cannot hold so many points",
    ),
    "one without tables": ({"top.cfg": "name X\ninclude none.cfg\n", "none.cfg": "# none\n"}, "top.cfg: defines no table"),
    "an endless device": ({"top.cfg": "table T size=1\ninclude /dev/zero\n"}, "top.cfg:2: cannot read /dev/zero: it is not a"),
    "a folder": ({"top.cfg": "table T size=1\ninclude /\n"}, "top.cfg:2: cannot read /: it is not a plain file"),
    "a pipe that nobody writes": ({"top.cfg": "table T size=1\ninclude pipe\n", "pipe": None}, ": it is not a plain file"),
}


@pytest.mark.parametrize("case", FAULTY)
def test_each_fault_is_told_once_with_its_file_and_line(tmp_path, case):
    files, complaint = FAULTY[case]
    for name, text in files.items():
        if text is None:
            os.mkfifo(tmp_path / name)
        else:
            (tmp_path / name).write_text(text)
    result = make_config(tmp_path / "top.cfg", tmp_path / "device.shx", timeout=60)
    assert result.returncode == 1
    assert result.stderr.startswith(f"make-config: {tmp_path}/") and result.stderr.count("\n") == 1
    assert complaint in result.stderr and result.stderr.count(".cfg:") == 1, result.stderr
    assert len(result.stderr) < len(f"make-config: {tmp_path}/") + 120, result.stderr
    assert not (tmp_path / "device.shx").exists()


def test_a_byte_order_mark_at_the_start_of_a_file_is_no_part_of_its_text(tmp_path):
    (tmp_path / "plain.cfg").write_text('name "BAY 7"\ninclude table.cfg\n')
    (tmp_path / "marked.cfg").write_text('\ufeffname "BAY 7"\ninclude marked-table.cfg\n', encoding="utf-8")
    (tmp_path / "table.cfg").write_text("table T\nfield n u8\nrecord 7\n")
    (tmp_path / "marked-table.cfg").write_text("\ufefftable T\nfield n u8\nrecord 7\n", encoding="utf-8")
    for name in "plain", "marked":
        assert make_config(tmp_path / f"{name}.cfg", tmp_path / f"{name}.shx").returncode == 0
    assert (tmp_path / "marked.shx").read_bytes() == (tmp_path / "plain.shx").read_bytes()


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))


# Outputs that are one of the inputs, or cannot be written whole: what -o names, and the complaint.
UNWRITABLE = {
    "the description": ("top.cfg", {}, "top.cfg: is the description too, and would be overwritten"),
    "the description by another name": ("sub/../top.cfg", {}, "top.cfg: is the description too"),
    "an included file": ("table.cfg", {}, "table.cfg: is an included file too"),
    "a folder": ("sub", {}, "sub: is a folder"),
    "a file the limit cuts short": ("device.shx", {"preexec_fn": limit_file_size}, "device.shx: File too large"),
}


def test_an_output_that_is_no_plain_file_is_left_as_it_is(tmp_path):
    (tmp_path / "top.cfg").write_text("table T size=1\nrecords 1\n")
    os.mkfifo(tmp_path / "pipe")
    result = make_config(tmp_path / "top.cfg", tmp_path / "pipe")
    assert result.returncode == 1 and "pipe: is no plain file" in result.stderr, result.stderr
    assert stat.S_ISFIFO((tmp_path / "pipe").stat().st_mode)


@pytest.mark.parametrize("case", UNWRITABLE)
def test_an_output_that_would_not_be_whole_or_would_replace_an_input_leaves_every_file_as_it_was(tmp_path, case):
    output, settings, complaint = UNWRITABLE[case]
    (tmp_path / "sub").mkdir()
    (tmp_path / "top.cfg").write_text("include table.cfg\n")
    (tmp_path / "table.cfg").write_text("table T size=1\nrecords 100\n")
    (tmp_path / "device.shx").write_text("S9030000FC\n")
    before = {path: path.read_bytes() for path in tmp_path.glob("*.*")}

    result = make_config(tmp_path / "top.cfg", tmp_path / output, **settings)
    assert result.returncode == 1
    assert complaint in result.stderr and result.stderr.count("\n") == 1, result.stderr
    assert {path: path.read_bytes() for path in tmp_path.glob("*.*")} == before
    assert sorted(path.name for path in tmp_path.rglob("*")) == ["device.shx", "sub", "table.cfg", "top.cfg"]
