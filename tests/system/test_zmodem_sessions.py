"""`rz` in two serial sessions at once: the console's, and one that the menus started on COM1."""

import random

import zmodem
from board import PROMPT
from menus_terminal import ENTER, serial_menus
from test_zmodem import received

IMAGE = random.Random(2).randbytes(200_000)


def test_a_second_rz_is_refused_while_the_first_one_receives(ssh, tmp_path):
    image = tmp_path / "image.bin"
    image.write_bytes(IMAGE)
    ssh.power_on()
    on_site = serial_menus(ssh.board).log_in().press("23", "Press Enter to Continue...").press(ENTER, PROMPT).terminal
    refusals = []

    def meanwhile(offset, data):
        # Also on the very port of the transfer, which is more than in use.
        if offset > 50_000 and not refusals:
            refusals.extend(ssh.console.command(line) for line in ("rz", "rz /t1", "rz /t2"))
        return data

    assert zmodem.send(on_site, image, alter=meanwhile) == 0
    for refusal in refusals:
        assert "another ZMODEM transfer is under way" in refusal.output and refusal.value == 12
    assert received(ssh.board) == {"IMAGE.BIN": IMAGE}
    assert zmodem.send(ssh.console, image) == 0
    assert ssh.console.command("ac").value == 2


def test_rz_refuses_a_port_that_the_menus_serve_and_they_go_on_serving_it(ssh):
    ssh.power_on()
    on_site = serial_menus(ssh.board)
    refused = ssh.console.command("rz /v1 /t1")
    assert "RZ: dev /tyCo/1 is in use by the menus or a session - nothing received" in refused.output
    assert "You have 20 seconds" not in refused.output
    assert refused.value == 9
    assert "ZModem" not in ssh.console.command("el").output
    on_site.log_in()
