"""The whole road of a release: signed into a container, extracted on Windows, and installed on the controller."""

from board import INSTALLER, Board
from releases import assert_installed


def test_the_installer_from_a_signed_container_installs(workshop, tmp_path):
    extracted = workshop.deliver(INSTALLER)
    assert extracted.name == "korva_ae.out"

    board = Board.from_factory(tmp_path / "board").deliver(extracted)
    run = board.run_to_end()
    assert run.returncode == 0, run.stdout
    assert_installed(board)
