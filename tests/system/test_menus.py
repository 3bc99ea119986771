"""The menus as an engineer meets them: on a serial port, and through OpenSSH's client."""

import os
import re
import shutil
import time

import pexpect
import pexpect.popen_spawn
import pytest
from board import BUILD, PROMPT, REPOSITORY, TIMEOUT, Terminal
from menus_terminal import (
    DOWN,
    ENTER,
    ESCAPE,
    LOGGED_OFF,
    SAMPLE_APPLICATION,
    UP,
    MenusTerminal,
    configure,
    ctrl,
    serial_menus,
    ssh_menus,
)
from ssh import FIRST_PASSWORD

ALREADY_ACTIVE = "KORV Shell is already active. Cannot start another instance."


@pytest.fixture(params=["serial", "ssh"])
def terminal(request, ssh):
    ssh.power_on("--module", SAMPLE_APPLICATION)
    return serial_menus(ssh.board).log_in() if request.param == "serial" else ssh_menus(ssh)


def walk_through_the_menus(terminal):
    terminal.wait_for_selection("SYSTEM DATA DISPLAYS").wait_for("SYNC:NONE", row=1)
    assert terminal.row(8)[27:].rstrip() == "1.   SYSTEM DATA DISPLAYS"
    assert terminal.row(22).rstrip() == "L-Logout R-Redraw O-Open_window B-Beginning E-End"
    assert terminal.reversed_text(22) == "LROBE"

    terminal.press(ENTER, "System Data Menu").wait_for("A.   GENERIC DATA DISPLAY", row=19)
    terminal.type(ESCAPE).at_main_menu()
    terminal.type(DOWN).wait_for_selection("SYSTEM FUNCTIONS")
    terminal.press(ENTER, "System Functions Menu").wait_for("8.      SECONDARY COMM STATUS")
    terminal.type(ctrl("T")).at_main_menu()


def use_two_windows(terminal):
    terminal.press(ctrl("O"), "Main Menu", row=12).wait_for("\\/ \\/", row=11).wait_for("W-Window_change")
    terminal.press("1", "System Data Menu", row=12)
    terminal.press(ctrl("W"), "/\\ /\\", row=11).press("2", "System Functions Menu", row=1)
    assert "System Data Menu" in terminal.row(12)

    terminal.press(ctrl("C"), "System Data Menu", row=1).wait_for("A.   GENERIC DATA DISPLAY", row=19)
    terminal.wait_for("O-Open_window", row=22).type(ESCAPE).at_main_menu()


def set_the_clock(terminal):
    terminal.press("21", "System Date and Time").wait_for("TIME:")
    terminal.press(ctrl("U") + "2031\r02\r28\r", "2031/02/28", row=11)
    terminal.press(DOWN + ctrl("U") + "12\r00\r00\r", "31-02-28 12:0", row=1)
    # The calendar has no 31 February, so the clock stays and the screen says so; the key that ends the message leaves.
    terminal.press(UP + ctrl("U") + "2031\r02\r31\r", "VALUE OUT OF RANGE").type(ctrl("T")).at_main_menu()
    terminal.press("21", "DATE:    2031/02/28", row=11).type(ctrl("T")).at_main_menu()


def visit_the_shell(terminal):
    terminal.press("23", "Press Enter to Continue...")
    assert "Access Level is Read/Write." in str(terminal)
    terminal.press(ENTER, PROMPT).press("ac\r", "Access level is Read/Write")
    terminal.wait_for("value = ").press("exit\r", "System Functions Menu").wait_for("SYNC:", row=1)
    terminal.wait_for_selection("SHELL").type(ESCAPE).at_main_menu()


def run_the_applications_screen(terminal):
    terminal.press("3", "Application Menu").wait_for_selection("Sample application")
    terminal.press(ENTER, "Sample Application", row=1).wait_for_selection("SHOW STATUS")
    terminal.press(ENTER, "Logged in as admin").press(ESCAPE, "WRITE TO THE LOG")
    terminal.press(ESCAPE, "Application Menu").press(ENTER, "SHOW STATUS")


def test_a_whole_session(terminal):
    walk_through_the_menus(terminal)
    use_two_windows(terminal)
    set_the_clock(terminal)
    visit_the_shell(terminal)
    run_the_applications_screen(terminal)
    terminal.log_out()


def test_a_shell_held_elsewhere_is_refused_in_words_that_stay_until_a_key(terminal, ssh):
    holder = ssh.shell("service")
    refusal = (ALREADY_ACTIVE, "Press any key to continue")
    for choice, answer in (("3", " "), ("3" + ENTER, ctrl("T"))):
        terminal.press("2", "System Functions Menu").wait_for_selection("SET TIME and DATE").type(choice)
        terminal.wait_until(lambda: all(text in str(terminal) for text in refusal), "the refusal")
        terminal.type(answer)
        if answer == " ":
            terminal.wait_for_selection("SHELL").type(ctrl("T"))
        terminal.at_main_menu()
    assert "Maintenance" in holder.command("ac").output


def wait_for_the_session_to_end(console, window):
    deadline = time.monotonic() + TIMEOUT
    while window in console.command("qp").output:
        assert time.monotonic() < deadline


def test_a_killed_client_gives_back_the_shell(ssh):
    ssh.power_on()
    on_site = serial_menus(ssh.board).log_in("viewer").press("2", "SHELL")
    remote = ssh_menus(ssh).press("23", "Press Enter to Continue...").press(ENTER, PROMPT)
    assert "aWAa" in ssh.console.command("qp").output
    remote.terminal.stream.close(force=True)

    wait_for_the_session_to_end(ssh.console, "aWAa")
    on_site.press("3", "Access Level is Read Only.")


def test_wrong_passwords_lock_the_port_and_an_idle_session_expires(ssh):
    configure(
        ssh.board,
        ("lock_out_seconds u16 default=120", "lock_out_seconds u16 default=3"),
        ("attempts u16 default=4", "attempts u16 default=2"),
        ("at=2 default=300", "at=2 default=3"),
    )
    terminal = serial_menus(ssh.power_on().board).wake("ENTER USER NAME:")
    assert terminal.reversed_text(14) == " LOGIN "
    terminal.attempt("admin", "wrong").attempt("admin", "worse").wait_for("ACCESS DENIED", row=24)
    assert "worse" not in str(terminal)

    terminal.screen.reset()
    terminal.log_in().wait_for(LOGGED_OFF, row=12)


def test_the_next_caller_on_a_modem_finds_nobody_logged_in(ssh):
    commands = 'table Q935DIAL size=258\nfield when u8\nfield port i16 at=2\nfield command text[254]\nrecord 1 1 "ATZ"'
    configure(ssh.board, ("record port=1 ", "record port=1 modem=1 "), additions=commands)
    first = serial_menus(ssh.power_on().board).log_in().press("23", "Press Enter to Continue...").press(ENTER, PROMPT)
    first.terminal.close()

    wait_for_the_session_to_end(ssh.console, "1WAa")
    serial_menus(ssh.board).wake("ENTER USER NAME:")


def test_run_sh_types_into_the_menus_without_a_terminal_and_ends(tmp_path):
    environment = {**os.environ, "KORVA_BUILD": str(BUILD), "KORVA_BOARD": str(tmp_path / "board")}
    script = Terminal(pexpect.popen_spawn.PopenSpawn([str(REPOSITORY / "run.sh"), "menus"], env=environment,
                                                     encoding="latin-1"))
    script.expect("This is COM1")
    MenusTerminal(script).log_in()
    # The clock goes on ticking on the screen, so only the end of the keys can end the run.
    script.stream.sendeof()
    script.stream.expect(pexpect.EOF, timeout=TIMEOUT)
    assert script.stream.wait() == 0
    shutil.rmtree(tmp_path)


def test_run_sh_leads_to_the_menus(tmp_path):
    environment = {**os.environ, "KORVA_BUILD": str(BUILD), "KORVA_BOARD": str(tmp_path / "board")}
    script = Terminal(pexpect.spawn(str(REPOSITORY / "run.sh"), ["menus"], env=environment, encoding="latin-1"))
    try:
        script.expect("This is COM1")
        MenusTerminal(script).log_in().press("3", "Sample application").type(ctrl("]"))
        script.stream.expect(pexpect.EOF)
        assert script.stream.wait() == 0
    finally:
        script.close()
        shutil.rmtree(tmp_path)


def test_only_read_write_watches_what_another_port_receives(ssh):
    configure(ssh.board, ('record port=1  task="VLX0"', 'record port=1  task="VLX0"\n    record port=2  task="VLX3"'))
    ssh.power_on()
    for refused in (ssh_menus(ssh, "viewer"), serial_menus(ssh.board, "COM2").log_in("viewer")):
        refused.press("23", "Press Enter to Continue...").press(ENTER, PROMPT).press("sa com1 /a\r", "value = 1")
        assert "Insufficient access rights for operation!" in str(refused)
        assert "Serial Analyzer" not in str(refused)
        refused.press("sa com9\r", "value = ").press("exit\r", "System Functions Menu")

    watcher = ssh_menus(ssh).press("23", "Press Enter to Continue...").press(ENTER, PROMPT)
    watcher.press("sa com1 /a\r", "Rx data is normal video")
    serial_menus(ssh.board).log_in("viewer")
    # The received password, maybe between the asterisks that the port echoes, long scrolled off by the clock.
    shown, deadline = "", time.monotonic() + TIMEOUT
    while FIRST_PASSWORD not in re.sub(r"\x1b\[\d*m|\s|\*", "", shown):
        assert time.monotonic() < deadline, repr(shown[-3000:])
        shown += watcher.terminal.stream.read_nonblocking(65536, TIMEOUT)
