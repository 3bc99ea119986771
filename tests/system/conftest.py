import itertools
import shutil

import pytest
from board import CONSOLE_BAUD, Board
from ssh import SshBoard


@pytest.fixture
def console_baud():
    """The rate of the boards' consoles, as in `Board.from_factory`. A test about a slow line parametrizes it."""
    return CONSOLE_BAUD


@pytest.fixture
def make_board(tmp_path, request, console_baud):
    """Makes boards as they leave the factory; the arguments are options of `korva-board init`, and those of
    `Board.from_factory`."""
    boards = []
    failures = request.session.testsfailed
    numbers = itertools.count(1)

    def make(*options, **settings):
        settings.setdefault("console_baud", console_baud)
        boards.append(Board.from_factory(tmp_path / f"board{next(numbers)}", *options, **settings))
        return boards[-1]

    yield make
    if request.session.testsfailed != failures:
        # What the board said last often tells why a test failed: a report of the sanitizers, say.
        for console in {id(console): console for each in boards for console in each.consoles()}.values():
            print(f"The board's console, at its end:\n{console.last_words()}")
    for each in boards:
        each.close()
    # A board's flash is large, so it is kept only where there is something to find out.
    if request.session.testsfailed == failures:
        shutil.rmtree(tmp_path)


@pytest.fixture
def board(make_board):
    """A board, switched off, to which the sample installer has been delivered."""
    return make_board().deliver()


@pytest.fixture
def shell(board):
    """The console of that board, at the maintenance shell's prompt."""
    return board.shell()


@pytest.fixture
def ssh(board):
    """That board with the sample configuration, ready to be powered on with its SSH server."""
    server = SshBoard(board)
    yield server
    server.close()
