"""Watching, forcing and operating points."""

import pytest
from menus_terminal import DOWN, ENTER, ESCAPE, LEFT, RIGHT, UP, ctrl, ssh_menus
from screens import COLUMNS, DESCRIPTIONS, PASSWORD, PERCENT, Engineer, engineer, go_to, power_on

DETAIL, FORCE, UPDATE, UNFORCE = ctrl("D"), ctrl("F"), ctrl("U"), ctrl("U")
# The state starts at OFF, and the space bar steps it. A timed control has three numbers before GO.
ON = " " + ENTER * 2
TRIP = "   " + ENTER * 5
FORCED = "ON/OFF LINE: ON-LINE LOCAL FORCE: ON"
OPTIONS = 'record code=2 text="Sample substation"'


@pytest.fixture
def terminal(ssh):
    return engineer(power_on(ssh))


def operate(terminal, number, keys):
    terminal.open("outputs").press(go_to(number) + FORCE + PASSWORD, "Digital Output Force Display")
    return terminal.type(UPDATE + keys)


PAGES = {
    COLUMNS: {
        "inputs": ["PNT STATE PNT STATE PNT STATE PNT STATE", "1 ON 2 ON 3 OFF 4 OFF", "53 OFF 54 OFF 55 OFF 56 OFF"],
        "outputs": ["1 ON 2 ON 3 OFF 4 OFF", "5 *** 6 ***"],
        "analogs": ["1 +11000 2 +5 3 +42 4 +4", "5 +16384 6 > -32767"],
        "set points": ["1 +11000 2 +5"],
        "counters": ["POINT VALUE FROZEN POINT VALUE FROZEN", "3 7 0 4 7 0"],
        "objects": ["1 On-line 2 ******* 3 *******"],
    },
    DESCRIPTIONS: {
        "inputs": ["1 ON Breaker closed", "7 OFF ++No description available++"],
        "outputs": ["3 OFF Fan"],
        "analogs": ["1 +11000 Bus voltage"],
        "set points": ["2 +5 Tap set point"],
        "counters": ["1 0 0 Breaker operations"],
        "objects": ["1 On-line Feeder bay"],
    },
    PERCENT: {"analogs": ["1 +34% Bus voltage", "5 +50% ++No", "6 > -100% ++No"], "set points": ["1 +11000 Voltage"]},
}
IN_EVERY_MODE = {
    "devices": ["2 ON-LINE OK 0 0 0"],
    "generic": [
        "1 VSTR Feeder 1 Bay name",
        "2 UINT32 1200 Trip current",
        "3 FLT32 5.0000E+01 Frequency",
        "4 VSTRn a aaaaaaaab-> ++No",
        "5 BSTR16 1010 0101 1-> ++No",
        "6 FLT64 -3.7500E-01 ++No",
        "8 ENUM8 Unsupported ++No",
    ],
}


@pytest.mark.parametrize("mode", PAGES)
def test_every_page_follows_its_points(ssh, mode):
    terminal = engineer(power_on(ssh, mode=mode))
    for screen, texts in (PAGES[mode] | IN_EVERY_MODE).items():
        terminal.open(screen).sees(*texts)
    terminal.open("counters").sees_change(8 if mode == COLUMNS else 9)
    terminal.open("devices").sees_change(8)

    # What happens on another port shows without a key.
    other = engineer(ssh, "COM2")
    terminal.open("analogs").sees("+11000" if mode != PERCENT else "+34%")
    other.open("set points").press(FORCE, "Force Display").type(UPDATE + "3277" + ENTER)
    terminal.sees("1 +3277" if mode != PERCENT else "1 +10%")
    terminal.open("inputs").sees("4 OFF")
    operate(other, 4, ON)
    terminal.sees("4 ON")


def test_paging_and_go_to(ssh):
    terminal = engineer(power_on(ssh, mode=COLUMNS)).open("inputs")
    terminal.selects(RIGHT * 5, 4).selects(DOWN + LEFT * 5, 5).selects(UP * 2, 1)
    terminal.selects("n", 77).sees_line(2, "PNT STATE PNT STATE PNT STATE PNT STATE")
    terminal.sees_line(3, "57 OFF 58 OFF 59 OFF 60 OFF")
    terminal.selects(ctrl("P"), 1).sees_line(8, "1 ON 2 ON 3 OFF 4 OFF")
    terminal.selects("E", 200).sees_line(21, "197 OFF 198 OFF 199 OFF 200 ***").selects("n" + DOWN + LEFT, 199)
    terminal.selects(go_to(90), 90).selects(go_to(0) + go_to(201) + go_to(-1) + RIGHT, 91)
    terminal.selects(UP * 15, 31)

    # The editor steps through the points, and the list follows it.
    terminal.press(DETAIL, "Detail Display").type("nn" + UP).sees("NUMBER: 32").type("en")
    terminal.sees("NUMBER: 200", "OFF-LINE")
    terminal.type(go_to(150) + go_to(999)).sees("NUMBER: 150").back("Digital Input Display").selects("", 150)

    # Half a window keeps the cursor in sight, and closes up the editor's lines.
    terminal.press(ctrl("O"), "Main Menu", row=12).press(ctrl("W"), "/\\ /\\", row=11).selects(DOWN * 9, 186)
    terminal.type(DETAIL).sees_line(4, "SYSTEM POINT NUMBER: 186").sees_line(7, "STATE: OFF")


def test_force_and_unforce(terminal):
    for screen, number, keys, shown in [
        ("inputs", 5, " " + ENTER, "5 ON Door open"),
        ("counters", 2, "4000000000" + ENTER, "2 4000000000 0 Energy"),
        ("analogs", 4, "-123" + ENTER, "4 -123 Feeder current"),
        ("generic", 2, "77" + ENTER, "2 UINT32 77 Trip"),
        ("generic", 3, "49.5" + ENTER, "3 FLT32 4.9500E+01 Frequency"),
        ("generic", 1, "Bay 7" + ENTER + ctrl("A"), "1 VSTR Bay 7 Bay name"),
    ]:
        terminal.open(screen).press(go_to(number) + FORCE, "Force Display", row=1)
        # Forced twice, a point is still one forced point.
        terminal.type((UPDATE + keys) * 2).sees(FORCED).type(ESCAPE).sees(shown)
        assert terminal.blinking() == [str(number)]
        terminal.press(ctrl("L"), "1 point(s) being forced").type(ESCAPE).sees(shown)
        terminal.type(UNFORCE * 2).wait_until(lambda: not terminal.blinking(), "the end of the force")

    terminal.open("analogs").selects(go_to(4), 4).sees("4 +4")
    terminal.press(DETAIL, "Detail Display").press(FORCE, "Force Display").press(UPDATE + "40000\r", "OUT OF RANGE")
    terminal.press(" " + DETAIL, "Detail Display").sees("LOCAL FORCE: OFF").log_out()


def test_long_generic_values(terminal):
    terminal.open("generic").press(go_to(4) + DETAIL, "Generic Data Detail").sees("BUFFER SIZE: 200", "dddddddddd->")
    terminal.press("d", "Variable Data Detail Display")
    terminal.sees_line(6, "i" * 10 + "j" * 10 + "k" * 10 + "l" * 10 + "m" * 8)
    assert terminal.row(5) == "a aaaaaaaa" + "".join(letter * 10 for letter in "bcdefgh")

    terminal.back("Generic Data Detail").press(FORCE + UPDATE + "one\rtwo\r", "Press CNTRL-A")
    terminal.press(ctrl("A"), "Generic")
    terminal.type(DETAIL * 2).wait_for("Variable Data Detail").sees_line(5, "one").sees_line(6, "two")


def test_a_trip_reaches_the_owner_after_the_password(terminal):
    terminal.open("outputs").press(FORCE + "confir\r", "Access Denied.").press(" ", "Use cursor keys", row=24)
    terminal.press(DETAIL, "GROUP: 1").press(FORCE + "confirm!\r", "Access Denied.")
    assert "Detail Display" in terminal.row(1)

    terminal.press(" " + FORCE + PASSWORD, "Digital Output Force Display").sees("STATE: ON")
    terminal.type(UPDATE + "   \r25\r30\r\r").sees("STATE: TRIP", "ON TIME: 25 msec", "OFF TIME: 30 msec")
    terminal.type(ENTER).sees("STATE: OFF", "STATUS: 0000 0001", "Use cursor keys to select a point")
    # The editor lets go only when the acknowledgement has been read.
    terminal.back("Digital Output Display").open("inputs").sees("1 OFF Breaker closed")
    terminal.open("counters").sees("1 1 0 Breaker operations")
    terminal.log_out()


def test_failed_outputs_are_reported(terminal):
    operate(terminal, 1, ON).sees("Control operation failed, win_status = 0x2100, control status = 0x0000")
    operate(terminal, 5, TRIP).sees_line(24, "WIN Write Request FAILED, point # 5 status = 0x0007")
    terminal.open("set points").press(DOWN + FORCE, "Force Display").type(UPDATE + "16" + ENTER)
    terminal.sees("VALUE: +5", "REQUESTED VALUE: +16", "Point # 2 return status: 0x0002")
    terminal.open("counters").type(go_to(3) + DETAIL + UPDATE + ENTER).sees("point # 3 status = No Error Code Returned")


def test_a_negative_repeat_count_sends_nothing(terminal):
    operate(terminal, 1, "   " + ENTER * 3 + "-1" + ENTER).sees("OUT OF RANGE")
    terminal.press(" ", "Use cursor keys to select a point").sees("REPEAT COMMAND: 0 times")
    # Nothing awaits an acknowledgement.
    terminal.press(ESCAPE, "Digital Output Display")


def test_an_unanswered_control_holds_the_editor_but_not_the_next_session(ssh):
    power_on(ssh, ("record port=37", "# "))
    terminal = Engineer(ssh_menus(ssh).terminal)
    operate(terminal, 6, ON + UPDATE + ENTER * 2)
    for key in (ESCAPE, ctrl("T"), DETAIL, ctrl("L")):
        terminal.press(key, "waiting for 2 control ack(s)").press(" ", "SYSTEM POINT NUMBER")
    terminal.terminal.stream.close(force=True)

    while "aWAa" in ssh.console.command("qp").output:
        pass
    again = Engineer(ssh_menus(ssh).terminal)
    again.open("outputs").press(DETAIL, "Detail Display").back("Digital Output Display").log_out()


@pytest.mark.parametrize("remote", [False, True], ids=["serial", "ssh"])
@pytest.mark.parametrize("keys", [ON, TRIP], ids=["closing", "returning without a close"])
def test_an_owner_that_ends_mid_command_is_answered_for_by_win(ssh, remote, keys):
    power_on(ssh, ("record port=37", "# "), yard_outputs=3)
    terminal = Engineer(ssh_menus(ssh).terminal) if remote else engineer(ssh)
    refused = "WIN Write Request FAILED, point # 7 status = No Error Code Returned"
    operate(terminal, 7, keys).sees(refused)
    terminal.back("Digital Output Display")
    # Nobody owns the point now, and the answer is the same.
    operate(terminal, 7, ON).sees("STATE: ON").sees(refused)
    terminal.back("Digital Output Display").log_out()


@pytest.mark.parametrize(
    "inhibit, message",
    [("value=0 sense=1", "DI 0"), ("value=4 sense=0", "DI 4"), ("value=200 sense=1", "DI 200")],
    ids=["on", "off", "no such input"],
)
def test_an_inhibited_control_is_refused(ssh, inhibit, message):
    power_on(ssh, (OPTIONS, f"record code=1 value=1 sense=0\nrecord code=1 {inhibit}"))
    terminal = operate(engineer(ssh), 3, "").sees(f"Manual controls disabled by {message}")
    terminal.open("outputs").sees("3 OFF Fan")


def test_an_inhibit_that_comes_during_the_dialog_counts(ssh):
    power_on(ssh, (OPTIONS, "record code=1 value=3 sense=1"))
    waiting = operate(engineer(ssh), 3, " " + ENTER).sees("STATE: ON", "select field to modify")
    other = operate(engineer(ssh, "COM2"), 4, ON).open("inputs").sees("4 ON Lamp lit")
    waiting.type(ENTER).sees("Manual controls disabled by DI 3")
    other.open("outputs").sees("3 OFF Fan")


def test_faults_of_the_group_tables(ssh):
    sub_groups = "table Q926_SUB\nfield group i16\nfield first u16\nfield count u16\nrecord 1 0 2"
    power_on(ssh, ("record 1 0 2", "record 1 0 2\nrecord 2 0 0"), additions=sub_groups)
    remote = Engineer(ssh_menus(ssh).terminal)
    operate(remote, 1, TRIP).sees("Remote Velmoris cannot take subgroup ownership")
    remote.press(" " + go_to(3), "Table fault").type(" ").sees("GROUP: 0", "DESCRIPTION: Fan")


def test_freezing_clearing_and_zeroing(terminal):
    operate(terminal, 1, TRIP).sees("STATE: OFF").back("Digital Output Display")
    terminal.open("counters").type(DETAIL).sees("CURRENT VALUE: 1", "TIME FREEZE: ************ DATE FREEZE: **********")
    terminal.type(UPDATE + ENTER).sees("FROZEN VALUE: 1", "DATE FREEZE: 20")
    terminal.type(UPDATE + " " + ENTER).sees("CURRENT VALUE: 0", "FROZEN VALUE: 1")

    def transactions():
        # The row may still be on its way.
        counts = terminal.sees("1 ON-LINE OK").words(8).split()
        return int(counts[3]) if len(counts) > 3 and counts[3].isdigit() else None

    for keys in (ctrl("Z"), DETAIL + ctrl("Z") + ctrl("T") + "22"):
        terminal.open("devices").wait_until(lambda: (transactions() or 0) >= 3)
        terminal.type(keys).wait_until(lambda: transactions() is not None and transactions() < 3)


def test_the_members_of_a_complex_object(terminal):
    terminal.open("objects").press(DETAIL * 2, "Complex Object # 1")
    terminal.sees("1 ON 1 +11000 1 0", "2 ON 4 +4").sees_change(7)
    terminal.press(RIGHT + DOWN + DETAIL, "Complex Object AI Detail").sees("NUMBER: 4")
    terminal.type(go_to(3) + "p").sees("NUMBER: 1").press(FORCE, "Complex Object AI Force")
    terminal.type(UPDATE + "9" + ENTER).sees(FORCED).back("Complex Object # 1").sees("1 ON 1 +9 1 0")
    assert (terminal.blinking(), terminal.reversed_text(6).strip()) == (["1"], "+9")

    # The object is forced for as long as a member is.
    terminal.back("Complex Object Detail").sees(FORCED).back("Complex Object Display")
    terminal.press(UNFORCE, "0x2900, points are still forced").press(" " + DETAIL * 2 + RIGHT + UNFORCE, "Object # 1")
    terminal.back("Complex Object Detail").sees("LOCAL FORCE: OFF")

    terminal.press(DETAIL + go_to(2), "Complex Object # 2").sees("TOTAL:3 TOTAL:0 TOTAL:30", "11 OFF 3 7")
    terminal.selects(RIGHT + DOWN, 4).selects("e", 32).selects(LEFT, 13)
    terminal.press(go_to(3), "This complex object has not been defined yet").press(" ", "Complex Object Detail")
    terminal.log_out()
