"""Owners that write into the commands they answer, or end without closing (rogue/rogue.cpp), beside the sample."""

import re

from board import BUILD
from menus_terminal import ESCAPE, SAMPLE_APPLICATION, configure, ssh_menus
from screens import PASSWORD, Engineer, go_to
from test_point_screens import FORCE, ON, UPDATE

ROGUE = BUILD / "tests" / "test_rogue.out"

# The rogue owns eight digital outputs (4 to 11), and the first of them has a lock group of its own.
OWNERS = ("record 6 4 2 4 2 2 1 3", "record 6 4 2 4 2 2 1 3\nrecord 0 8 0 0 0 0 0 0")
GROUPS = ("record 1 0 2", "record 1 0 2\nrecord 2 4 1")


def test_an_owner_keeps_no_answer_and_no_group_whatever_it_writes_and_however_it_ends(board):
    configure(board, OWNERS, GROUPS)
    console = board.applications("--module", SAMPLE_APPLICATION, "--module", ROGUE)
    # The first may come before the shell's prompt, and the board's own lines may run into them.
    printed = console.greeting + console.expect("rogue: done")
    trials = dict(re.findall(r"rogue: ([a-z ]+): (.*?)\r?\n", printed))
    assert trials == {
        # Acknowledged after it moved a group output to a point without a group: answered, and the group is free.
        "rewritten point": "written 0, answers 1, group again 0",
        # Refused after it moved one to the breaker: the breaker's control time still holds the disconnector.
        "interlock": "breaker 0, disconnector within its control time 0x2",
        "looped link": "answers 1, entries back 2",
        # Returned from its process without closing: WIN refuses for it, and for its points afterwards.
        "ended owner": "answers 1 (0x1662), group output after 0, answers 1 (0x16f2)",
    }


def blocks_in_use(console):
    return int(re.search(r"alloc +\d+ +(\d+)", console.command("qr /v").output).group(1))


def test_a_session_that_ends_before_a_slow_owner_answers_leaves_nothing_behind(ssh):
    configure(ssh.board, OWNERS, GROUPS, ("record port=36", 'record port=2 task="VLX3"\nrecord port=36'))
    ssh.power_on("--module", SAMPLE_APPLICATION, "--module", ROGUE)
    ssh.console.expect("rogue: done")
    used = []
    for _ in range(3):
        terminal = Engineer(ssh_menus(ssh).terminal)
        # The rogue answers point 11 three seconds after it reads it.
        terminal.open("outputs").press(go_to(11) + FORCE + PASSWORD, "Digital Output Force Display")
        terminal.type(UPDATE + ON).press(ESCAPE, "waiting for 1 control ack(s)")
        terminal.terminal.stream.close(force=True)
        ssh.console.expect("rogue: late answer")
        # The session's process goes at once; the closer that reads the late answer goes once it has.
        while any(name in ssh.console.command("qp").output for name in ("aWAa", "WCLS")):
            pass
        used.append(blocks_in_use(ssh.console))
    assert used[1] == used[2], used
