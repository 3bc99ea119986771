import pytest

from containers import Workshop
from windows import fresh_windows


@pytest.fixture(scope="session")
def windows(tmp_path_factory):
    with fresh_windows(tmp_path_factory.mktemp("wine")) as computer:
        yield computer


@pytest.fixture(scope="session")
def workshop(windows, tmp_path_factory):
    return Workshop(windows, tmp_path_factory.mktemp("workshop"))


@pytest.fixture
def firmware(workshop):
    return workshop.new_file("firmware.bin", bytes(range(256)) * 40 + b"end")


@pytest.fixture
def unsigned(workshop, firmware):
    return workshop.pack(firmware)


@pytest.fixture
def container(workshop, firmware):
    return workshop.sign(workshop.pack(firmware))
