"""The board itself: its command line, its boot chain, its resets and its application starter."""

import hashlib
import os
import pty
import signal
import subprocess
import termios

import pytest
from board import APPLICATION, BUILD, INSTALLER, KERNEL, POWER_CUT, PROGRAM, REPOSITORY, korva_board, with_trailer

BANKS = ["/tffs0/primary", "/tffs0/secondary", "/user/primary", "/user/secondary"]


def assert_refused(run, reason):
    assert run.returncode == 2
    assert len(run.stdout.splitlines()) == 1 and reason in run.stdout


def test_bad_requests_get_one_line(make_board, tmp_path):
    directory = make_board().directory
    for arguments, reason in [
        ([], "subcommand"),
        (["init", directory], "not an empty directory"),
        (["init", tmp_path / "new", "--bsp-rev", "seven"], "'seven' is not a revision"),
        (["run", tmp_path / "missing"], "no such directory"),
        (["run", tmp_path], "not a board's directory"),
        (["run", directory, "--faster"], "--faster"),
        (["run", directory, "--cut-power-at", "0"], "'0' is not a number from 1 on"),
        (["run", directory, "--ssh-ports", "2222"], "--ssh-ports"),
        (["run", directory, "--module", tmp_path / "missing"], "does not exist"),
        (["run", directory, "--set", "user.capacity=much"], "user.capacity is 'much'"),
    ]:
        assert_refused(korva_board(*arguments), reason)
    assert not (tmp_path / "new").exists()

    (directory / "board.ini").write_text("[pmc]\nfitted\n")
    assert_refused(korva_board("run", directory), "board.ini:2")
    assert "--cut-power-at N" in korva_board("run", "--help").stdout


def test_the_first_pair_that_verifies_is_booted(make_board):
    board = make_board()
    for number, bank in enumerate(BANKS):
        board.put(f"{bank}/vxWorks", with_trailer(f"..KORVA BSP 1.{number}/0\n..".encode(), KERNEL))
        board.put(f"{bank}/appl.out", with_trailer(bank.encode(), APPLICATION))
    damage = [
        ("appl.out", lambda data: b"X" + data[1:]),
        ("vxWorks", lambda data: with_trailer(data[:-62], APPLICATION)),
        ("appl.out", lambda data: data[:30]),
        ("vxWorks", lambda data: data + b"\n"),
    ]

    for number, (bank, (name, spoil)) in enumerate(zip(BANKS, damage)):
        run = board.run_to_end()
        assert run.returncode == 0
        assert f"Booting {bank} (BSP 1.{number}/0, boot ROM 1.4/0)" in run.stdout
        assert f"{hashlib.md5(bank.encode()).hexdigest()}  {bank}/appl.out" in run.stdout
        board.put(f"{bank}/{name}", spoil(board.path(f"{bank}/{name}").read_bytes()))

    run = board.run_to_end()
    assert run.returncode == 1 and "No valid firmware" in run.stdout


def test_what_this_host_cannot_load_is_not_run(board, tmp_path):
    (tmp_path / "text").write_text("no module")
    for module, reason in [(tmp_path / "text", "is not a module"), (INSTALLER, "free address")]:
        run = board.run_to_end("--module", module)
        assert run.returncode == 2 and reason in run.stdout

    board.put("/tffs0/primary/appl.out", with_trailer(b"\x7fELF\x01\x02" + bytes(100), APPLICATION))
    run = board.run_to_end()
    assert run.returncode == 0 and "cannot be loaded on this host" in run.stdout


def test_a_directory_serves_one_board_at_a_time(board, shell):
    assert_refused(board.run_to_end(), "in use by another board")
    shell.power_off()
    board.shell().power_off()


@pytest.mark.parametrize("end", ["key", signal.SIGTERM, signal.SIGHUP])
def test_the_terminal_is_restored(board, end):
    user, line = pty.openpty()
    before = termios.tcgetattr(line)
    with subprocess.Popen([PROGRAM, "run", board.directory, "--shell"], stdin=line, stdout=line) as process:
        os.read(user, 1)
        during = termios.tcgetattr(line)
        if end == "key":
            os.write(user, b"\x1d")
        else:
            process.send_signal(end)
    assert during != before == termios.tcgetattr(line)


def test_changes_are_counted_through_resets(board):
    # A start makes six: twice it creates, writes and removes a test file on /user.
    console = board.shell("--cut-power-at", 8)
    console.c_shell()
    console.send_line("reboot")
    assert console.wait() == POWER_CUT and "during change 8" in console.rest
    assert board.path("/user/test.txt").read_bytes() == b"/user/t"


def test_the_version_report_names_the_installed_firmware(shell):
    call = shell.c_shell()
    identity = "AutoExtract version: v1.80 - 8db35a (Nov 10 2018 - 21:29:27)\n"
    short = call("korvaSwVersion 1, 0")
    assert short.output.startswith(identity + "value") and short.value == -1
    detailed = call("korvaSwVersion 0, 1").output
    assert detailed.startswith(identity) and "BSP version: 1.6/2\n" in detailed and "BRAX: 1.0.631-0002\n" in detailed


def test_an_unkicked_watchdog_resets_the_board_and_terminals_stay(board, shell):
    port = board.attach("COM1")
    board.put("/ram/left", b"behind")
    call = shell.c_shell()
    call("korvaSetBraxBaudRate 19200")
    # The service kicks every two seconds, which is now too late.
    shell.send_line("qfxWdtRebootAndWarningTimeSet 500000, 0")

    greeting = shell.enter_shell()
    assert "Booting /tffs0/primary" in greeting and "AE changed bbaud" not in greeting
    assert not board.path("/ram/left").exists()
    call = shell.c_shell()
    assert call("qfxWdtRebootStatusGet 0x51F00000").value == 0
    with open(board.directory / "nvram.bin", "rb") as nvram:
        assert any(os.pread(nvram.fileno(), 4, 0x1F00000))
    line = call('open "/tyCo/1", 2').value
    call(f'fdprintf {line}, "still attached"')
    port.expect("still attached")


def test_the_starter_loads_a_configuration_only_into_blank_memory(board):
    configuration = (BUILD / "examples/device.shx").read_bytes()
    board.put("/user/device.shx", configuration[:200] + b"damaged" + configuration[200:])
    console = board.applications()
    assert "cannot load /user/device.shx" in console.greeting and console.greeting.count("Booting") == 1
    assert "WIN+" not in console.command("qp").output
    console.power_off()

    board.put("/user/device.shx", configuration)
    for starts in (2, 1):
        console = board.applications()
        assert console.greeting.count("Booting") == starts and "WARNING" not in console.greeting
        assert {"Q983", "WIN+", "VRII"} <= set(console.command("qp").output.split())
        console.power_off()


def test_the_starter_gives_each_partition_its_data_service(board, tmp_path):
    # Its port table keeps the menus off the console, which would otherwise share the keys with the shell.
    (tmp_path / "two.cfg").write_text(f'partitions 2\ninclude "{REPOSITORY / "examples/config/menus.cfg"}"\n')
    subprocess.run([BUILD / "tools/make-config", tmp_path / "two.cfg", "-o", board.path("/user/device.shx")], check=True)
    call = board.applications().c_shell()
    assert call('taskNameToId "{1}WIN+"').value != 0 != call('taskNameToId "{2}WIN+"').value
