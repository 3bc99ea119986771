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
