"""The buffers and the system screens; what a user without rights can do; and what a cat on the keyboard can."""

import random
import re
import time

from board import TIMEOUT
from menus_terminal import DOWN, ENTER, ESCAPE, LEFT, RIGHT, UP, configure, ctrl, ssh_menus
from screens import PASSWORD, SCREENS, Engineer, engineer, go_to, power_on

DENIED = "Do Not Have Access To This Operation."
EXCEEDED = "Access privilege exceeded"


def test_soe_and_cos(ssh):
    terminal = engineer(power_on(ssh))
    other = engineer(ssh, "COM2")
    other.open("outputs").press(go_to(3) + ctrl("F") + PASSWORD, "Force Display")
    for screen, stamp in [("soe", r"\d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d{3} "), ("cos", "")]:
        terminal.open(screen).sees("Heartbeat")
        other.type(ctrl("U") + ("    " if screen == "soe" else "") + ENTER * 5)
        terminal.sees("OFF Fan running", "ON Fan running")
        assert any(re.fullmatch(rf"\d+ 3 {stamp}ON Fan running", line) for line in terminal.lines())
        terminal.type(ctrl("A")).wait_until(lambda: "Fan" not in str(terminal), "the deletion")


def test_the_logger_and_the_user_log(ssh):
    terminal = engineer(power_on(ssh))
    terminal.open("logger").sees("1 VRII P1: I8: RADIUS is not configured")
    terminal.type("e" + ctrl("U")).sees_line(8, "")
    # Only the full firmware's system logger writes the user log.
    terminal.open("user log").sees("## TIME EVENT DATA").press("x", "*ERROR writing to '/ram/UserLog.csv' (Err:280)")
    assert terminal.screen.columns == 132
    terminal.back("System Functions Menu")
    assert terminal.screen.columns == 80


def test_the_second_controller(ssh):
    terminal = engineer(power_on(ssh))
    terminal.open("status").sees("NAME: Sample substation", "PRIMARY CCU: ACTIVE", "SECONDARY CCU: STAND BY", "IONS: 1")
    terminal.open("link").sees("SEND FAILURES: 11", "RECEIVE FAILURES: 22", "NO. OF TRANSACTIONS: 33")
    terminal.type(ctrl("Z")).sees("SEND FAILURES: 0", "RECEIVE FAILURES: 0", "NO. OF TRANSACTIONS: 0")

    terminal.open("sync").press(ctrl("Y") + "Yes\r", "System Functions Menu")
    terminal.open("sync").sees("state: NONE REQUESTED").press(ctrl("Y") + "yes\r", "System Functions Menu")
    terminal.open("sync").sees("state: COMPLETE", "SYNC:DONE")

    terminal.open("switch-over").press(ctrl("V") + "no\r", "System Functions Menu")
    terminal.open("switch-over").press(ctrl("V") + "yes\r", "SWITCH-OVER FAILED").press(" ", "System Functions Menu")


def test_a_system_without_points_or_buffers_says_so(ssh):
    configure(ssh.board, ("record 6 4 2 4 2 2 1 3", "record 6 4 0 0 2 2 0 0"), ("record 100 100", "record 0 100"))
    terminal = engineer(ssh.power_on())
    for screen, what in [("counters", "transition counters."), ("generic", "generic data"), ("soe", "SOE buffer.")]:
        terminal.open(screen).sees(f"This system does not contain any {what}").press(" ", "System Data Menu")


D, F, U, Z, A = map(ctrl, "DFUZA")
FORCIBLE = ("inputs", "outputs", "analogs", "set points", "counters", "generic")
# A screen, the keys that lead to an action that changes something, and the action's key.
CHANGES = [
    *((screen, way, F) for screen in FORCIBLE for way in ("", D)),
    *((screen, "", U) for screen in ("inputs", "analogs", "counters", "objects", "generic", "soe", "cos")),
    ("counters", D, U),
    ("devices", "", Z),
    ("devices", D, Z),
    ("soe", "", A),
    ("cos", "", A),
    ("link", "", Z),
    ("objects", D * 2, F),
    ("objects", D * 2, U),
    *(("objects", D * 2 + RIGHT * column + D, F) for column in range(3)),
    ("objects", D * 2 + RIGHT * 2 + D, U),
]


def test_a_viewer_changes_nothing_by_any_way_in(ssh):
    admin = engineer(power_on(ssh), "COM2").open("inputs")
    admin.type(F + U + ENTER).sees("LOCAL FORCE: ON").type(ESCAPE).sees("1 OFF Breaker closed")

    viewer = engineer(ssh, user="viewer")
    for screen, way, key in CHANGES:
        viewer.open(screen).press(way + key, DENIED, row=24)
        assert "Force" not in viewer.row(1), (screen, way)
        viewer.type(" ")
    for screen, key in [("sync", ctrl("Y")), ("switch-over", ctrl("V"))]:
        viewer.open(screen).press(key, EXCEEDED).wait_for("System Functions Menu")
    # Keys that would change something in force mode do nothing in detail mode.
    viewer.open("generic").type(D + U + D + "x" + A).wait_for("Generic Data Detail").sees("CURRENT VALUE: Feeder 1")

    viewer.open("link").sees("SEND FAILURES: 11", "SYNC:NONE")
    for screen in ("soe", "cos"):
        viewer.open(screen).sees("OFF Breaker closed")
    assert viewer.open("inputs").sees("1 OFF Breaker closed", "14 OFF").blinking() == ["1"]


def test_viewing_takes_its_own_rights(ssh):
    list_of_inputs = 1 << 5
    power_on(ssh, ('name="viewer"', f'view={list_of_inputs} name="viewer"'))
    viewer = engineer(ssh, user="viewer")
    viewer.open("inputs").press(D, DENIED).press(" " + ctrl("T") + SCREENS["analogs"][0], EXCEEDED)
    assert "Analog" not in viewer.row(1)


def test_a_flood_of_random_keys_leaves_both_ports_answering(ssh):
    """The keys come faster than the screens take them. The long run is tests/menus/random_keys_test.cpp."""
    all_but_the_shell = 0xFFFFFFFF & ~(1 << 4)
    power_on(ssh, ('name="service"', f'view={all_but_the_shell} name="service"'))
    terminals = [Engineer(ssh_menus(ssh, "service").terminal), engineer(ssh, user="service")]
    generator = random.Random(1)
    # Logging out, XOFF and SSH's escape character would end the test; opening and closing windows takes real time.
    keys = [chr(code) for code in range(128) if chr(code) not in (*map(ctrl, "LSO"), "~")]
    keys += [UP, DOWN, LEFT, RIGHT, ENTER, D, F, U, "1"] * 10
    for _ in range(6):
        for terminal in terminals:
            terminal.type("".join(generator.choices(keys, k=500))).read(0)

    # The serial port draws what its keys asked for at 38,400 baud, which takes a minute or more.
    for terminal, patience in zip(terminals, (TIMEOUT, 3 * TIMEOUT)):
        terminal.screen.reset()
        deadline = time.monotonic() + patience
        while "SYSTEM NAME:" not in str(terminal):
            assert time.monotonic() < deadline, str(terminal)
            terminal.type(ctrl("R") + ctrl("T") * 3 + "18")
            again = time.monotonic() + 3
            while "SYSTEM NAME:" not in str(terminal) and time.monotonic() < again:
                terminal.read()
