"""An update under a power cut, and with a volume that fills up, at one change to storage after the other."""

import re

import pytest
from board import POWER_CUT
from releases import SAMPLE_CONFIGURATION, assert_installed, booting_bank, make_installer, make_release

pytestmark = pytest.mark.sweep

# Each sweep is divided into parts that can run side by side.
PARTS = 4
# The boot monitor's environment is written byte by byte, at the very end. A sample of those cuts is enough.
EEPROM_STRIDE = 8 * PARTS
# No update gets further than this before it has written all its files.
CHANGES_TO_VOLUMES = 64

REVISIONS = {"one phase": ("1.6/2", "/user"), "two phases": ("1.3/3", "/tffs0")}
KEYS = {"pkey_db/default_rsa": b"rsa key", "pkey_db/default_dsa": b"dsa key"}
# The line of a user of the sample configuration, with a hash and a salt that no reset gives.
PASSWORD = b"admin:" + b"H" * 43 + b"=" + b"S" * 11 + b"=:\n"


@pytest.fixture(scope="module")
def release(tmp_path_factory):
    """A small one, so that each image is a single write."""
    directory = make_release(tmp_path_factory.mktemp("release"), 20_000)
    packed = make_installer(directory, directory / "installer")
    assert packed.returncode == 0, packed.stderr
    return directory


class Site:
    """A controller in use, to which the release has been delivered."""

    def __init__(self, make_board, kind, release):
        revision, self.home = REVISIONS[kind]
        self.release = release
        self.board = make_board("--bsp-rev", revision).deliver(release / "installer")
        self.board.put(f"{self.home}/device.shx", SAMPLE_CONFIGURATION)
        for name, content in (KEYS | {"Q935SHAD": PASSWORD}).items():
            self.board.put(f"{self.home}/{name}", content)

    def assert_nothing_lost(self, board):
        assert booting_bank(board)
        marked = board.path("/tffs0/location.cfg").exists() or board.path("/user/location.cfg").exists()
        location = "/user" if marked else "/tffs0"
        assert PASSWORD in board.path(f"{location}/Q935SHAD").read_bytes()
        for name, content in KEYS.items():
            assert board.path(f"{location}/{name}").read_bytes() == content
        assert board.path(f"{self.home}/device.shx").read_bytes() == SAMPLE_CONFIGURATION.read_bytes()

    def assert_recovers(self, board):
        self.assert_nothing_lost(board)
        run = board.deliver(self.release / "installer").run_to_end()
        assert run.returncode == 0 and "The controller would now start" in run.stdout, run.stdout
        assert_installed(board, self.release)
        self.assert_nothing_lost(board)
        temporary = [str(path) for volume in ("/tffs0", "/user") for path in board.path(volume).rglob("*.new")]
        assert temporary == []
        with open(board.directory / "nvram.bin", "rb") as memory:
            memory.seek(0x10000)
            assert memory.read(4) == b"USED", "the configuration was never loaded"


@pytest.mark.parametrize("part", range(PARTS))
@pytest.mark.parametrize("kind", REVISIONS)
def test_after_any_power_cut_the_board_boots_and_delivering_again_completes(make_board, release, kind, part):
    site = Site(make_board, kind, release)
    change = 1 + part
    while True:
        board = site.board.copy("cut")
        run = board.run_to_end("--cut-power-at", change)
        if run.returncode != POWER_CUT:
            break
        try:
            site.assert_recovers(board)
        except (AssertionError, OSError) as failure:
            raise AssertionError(f"after --cut-power-at {change}, in {board.directory}") from failure
        change += EEPROM_STRIDE if "Setting BRAX Environment" in run.stdout else PARTS
    assert run.returncode == 0 and change > 100


def run_until_end_or_shell(board, *options):
    console = board.run(*options)
    output = console.expect(re.compile("Start KORVA Shell|Setting BRAX Environment"))
    console.power_off()
    return output


@pytest.mark.parametrize("volume", ["tffs0", "user"])
@pytest.mark.parametrize("kind", REVISIONS)
def test_a_volume_that_fills_up_at_any_moment_loses_nothing(make_board, release, kind, volume):
    site = Site(make_board, kind, release)
    outcomes = set()
    # Only a write needs room, and each follows the creation of its file: so every other change is enough.
    for change in range(1, CHANGES_TO_VOLUMES, 2):
        board = site.board.copy("full")
        output = run_until_end_or_shell(board, "--set", f"{volume}.full_from={change}")
        outcome = tuple(line for line in output.splitlines() if re.search("ERROR|WARNING|Wrote|assword", line))
        try:
            if outcome not in outcomes:
                site.assert_recovers(board)
        except (AssertionError, OSError) as failure:
            raise AssertionError(f"with --set {volume}.full_from={change}, in {board.directory}") from failure
        outcomes.add(outcome)
    assert len(outcomes) > 1 and not any("ERROR" in line for line in outcome), "the sweep ended too early"
