"""The maintenance shell of the loaded module, on the board's console."""

import re

from board import PROMPT

EVERYDAY_COMMANDS = [
    ("ac", "Access level is Read/Write.", 2),
    ("help", "Available commands are:", 0),
    ("ver", "v1.80", 0),
    ("img", "v1.80", 0),
    ("si /f", "Board ID................................ KORVA", 0),
    ("i dbgSerShell", "READY", 0),
    ("w", "AutologoutTask", 0),
    ("qr /v", "Largest free block", 0),
    ("el", "    Service Mode     ", 0),
    ("ls /tffs0/primary", "appl.out", 0),
    ("df /t /user/note.txt", "a note", 0),
    ("f /w 50f00000 50f00004 4f4b", "", 0),
    ("d 50f00000 50f00004", "50F00000  4f 4b 4f 4b", 0),
    ("d ff800000", "FF800070 ", 0),
    ("f ff800000 ff800004 0", "ERROR: Cannot access memory", 2),
    ("d 0", "ERROR: Cannot access memory", 2),
    ("nothing", "Command 'nothing' not found.", None),
]


def test_everyday_commands_print_their_texts_and_values(board):
    board.put("/user/note.txt", b"a note\n")
    shell = board.shell()
    for line, text, value in EVERYDAY_COMMANDS:
        result = shell.command(line)
        assert text in result.output and result.value == value, (line, result)


def test_keys_edit_the_line_and_stop_a_command(make_board):
    # At the factory's 9600 baud, so that what the stopped command had queued would take seconds to show.
    shell = make_board(console_baud=None).deliver().shell()
    assert shell.command("junk\x15ax\x7fc").value == 2

    shell.send_line("d 50000000 51000000")
    shell.expect("50000020 ")
    shell.send("\x03")
    assert "value = 0" in shell.expect(PROMPT, timeout=5)

    # Keys typed ahead of the Ctrl-C keep their echo, which waits with what was queued before it: they show before
    # they run.
    shell.send_line("d 50000000 51000000")
    shell.expect("50000020 ")
    shell.send("nothing\x03")
    assert "nothing" in shell.expect(PROMPT).split("value = 0")[0]
    assert "Command 'nothing' not found." in shell.command("").output

    # A listing that Ctrl-C ends leaves none of its queued rows to hold back the prompt.
    shell.send_line("help")
    shell.expect("Available commands are:")
    shell.send("\x03")
    assert "cip " not in shell.expect("^C\r\n" + PROMPT)

    shell.send("half a line\x03")
    shell.expect("^C\r\n" + PROMPT)
    assert shell.command("ac").value == 2


def test_the_c_interpreter_reaches_the_module_and_leads_back(shell):
    shell.command("eds")
    shell.command("c", prompt="-> ")
    assert re.search(r"Time is now:\S+ 12:34:56\.", shell.command('TIME 3, "12:34:56"', prompt="-> ").output)
    assert shell.command("korvaDisallowShellExit = 1", prompt="-> ").value == 1
    shell.command("korva")
    assert "Shell cannot exit." in shell.command("exit").output


def test_the_console_comes_back_after_exit_and_after_boot(shell):
    shell.send_line("exit")
    shell.enter_shell()
    shell.send_line("boot")
    assert "Start KORVA Shell" in shell.enter_shell()


# Every row of the command table, in its order.
COMMAND_ROWS = """
    ac al arp baud bkucfg boot c cc cf cg ch cip cn commit cp cs d dc df dir dl eds el ela ep exit f fifo fs ft he
    help ht hdlc i ifinf img bbaud jx ls md5 netstat passwd pcl ping pr pst qp qr qs qx revert route rp rstrcfg rx rz
    sa sc sfd si sip smap sp st sx test ul ver vp w
""".split()


def test_help_lists_every_command_in_the_order_of_the_table(shell):
    listing = shell.command("help").output.split("Available commands are:\n", 1)[1].split("value =")[0]
    # Two to a line, each name at the start of its half.
    names = [half[:8].strip() for line in listing.splitlines() for half in (line[:40], line[40:]) if half.strip()]
    assert names == COMMAND_ROWS
