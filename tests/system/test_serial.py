"""The serial ports and the console, as the host sees them."""

import os
import re
import subprocess
import termios
import threading
import time

from board import PROGRAM, TIMEOUT

NVRAM = 0x50000000
SCRATCH = 0x51F00000
READ_WRITE = 3
STATUS = 15
DCD = 0x10
BAUD_RATE = 4


def scratch(board, length):
    with open(board.path("nvram.bin"), "rb") as nvram:
        return os.pread(nvram.fileno(), length, SCRATCH - NVRAM)


def test_every_byte_crosses_a_port_at_any_speed(board, shell):
    data = "".join(map(chr, range(256))) * 512
    call = shell.c_shell()
    port = call(f'sio_open "COM1", {READ_WRITE}').value
    assert call(f'sio_open "COM1", {READ_WRITE}').value == -1
    # What the port sends takes its time on the line: 11 s at 115,200 baud, whatever the host's terminal says.
    assert call(f"ioctl {call(f'getSioFd {port}').value}, {BAUD_RATE}, 115200").value == 0
    peer = board.attach("COM1")

    # Far more than the buffers hold, and under way before anybody reads.
    sender = threading.Thread(target=peer.send, args=(data,), daemon=True)
    sender.start()
    assert call(f"sio_read {port}, {SCRATCH}, {len(data)}").value == len(data)
    assert scratch(board, len(data)).decode("latin-1") == data

    shell.send_line(f"sio_write {port}, {SCRATCH}, {len(data)}")
    assert peer.stream.read(len(data)) == data
    shell.expect(f"value = {len(data)}")


def test_the_carrier_follows_the_peer(board, shell):
    call = shell.c_shell()
    port = call(f'sio_open "COM2", {READ_WRITE}').value

    def carrier_becomes(present):
        for _ in range(2000):
            call(f"cntrl {port}, {STATUS}, 0, {SCRATCH}")
            if bool(scratch(board, 1)[0] & DCD) == present:
                return True
        return False

    assert carrier_becomes(False)
    for drop in ("speed 0", "close"):
        peer = board.attach("COM2")
        assert carrier_becomes(True)
        call(f'sio_write {port}, "for {drop}.", {len(drop) + 5}')
        if drop == "speed 0":
            settings = termios.tcgetattr(peer.stream.child_fd)
            settings[4] = settings[5] = termios.B0
            termios.tcsetattr(peer.stream.child_fd, termios.TCSANOW, settings)
            assert carrier_becomes(False)
        else:
            assert peer.expect(".") == "for close.", "the last caller's output was still there"
        peer.close()
        assert carrier_becomes(False)
        # A write makes the port look at its line at once.
        call(f'sio_write {port}, "lost.", 5')


def test_plugs_and_cables_are_settings(board):
    board.set("loopback.ports", "COM2, COM8")
    board.set("loopback.hdlc", "expansion")
    shell = board.shell()
    assert not board.path("dev/COM2").is_symlink() and board.path("dev/COM9").is_symlink()

    assert "Test Pass !" in shell.command("st /l com2").output
    assert shell.command("st /l com3").value == 31
    summary = shell.command("pst 1 l e /b 115200").output
    assert re.findall(r"(\S+)(?: HDLC:)? - Test Pass", summary) == ["CB-1", "Expansion"]


def test_the_analyzer_shows_a_peer(board, shell):
    shell.send_line("sa com2 /a")
    shell.expect("Rx data is normal video")
    peer = board.attach("COM2")
    for key in "ping":
        peer.send(key)
        shell.expect(f"{key}  ")
    shell.send("\x03")
    shell.expect("value = 0")


def test_a_plug_on_no_port_is_refused(board):
    for setting in ("loopback.ports=COM0", "loopback.hdlc=remote"):
        run = board.run_to_end("--set", setting)
        assert run.returncode == 2 and "cannot list" in run.stdout
        assert not list(board.path("dev").iterdir())


def test_fast_time_skips_delays_but_not_the_wait_for_a_person_or_a_peer(board, shell):
    call = shell.c_shell()
    port = call(f'sio_open "COM1", {READ_WRITE}').value
    peer = board.attach("COM1")

    def skipped_seconds(action):
        start, ticks = time.monotonic(), call("tickGet").value
        action()
        return (call("tickGet").value - ticks) / 1000 - (time.monotonic() - start)

    def wait_for_the_peer():
        shell.send_line(f"sio_read {port}, {SCRATCH}, 1")
        threading.Timer(0.5, peer.send, "x").start()
        shell.expect("-> ")

    assert skipped_seconds(wait_for_the_peer) < 1
    assert skipped_seconds(lambda: call("taskDelay 50000")) > 1


def test_the_console_works_on_pipes(board):
    with subprocess.Popen(
        [PROGRAM, "run", board.directory, "--shell", "--fast"],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        bufsize=0,
    ) as process:
        watchdog = threading.Timer(TIMEOUT, process.kill)
        watchdog.start()
        shown = b""
        for awaited, keys in [(b"Continue...", b"\n"), (b"KORV>", b"ac\n"), (b"Access level is", b"\x1d")]:
            while awaited not in shown:
                more = process.stdout.read(4096)
                assert more, shown
                shown += more
            process.stdin.write(keys)
        assert process.wait() == 0
        watchdog.cancel()
