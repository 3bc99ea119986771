import itertools
import os
import re
import signal
import socket
import subprocess
import time

import pexpect
import pytest
from board import BUILD, PROMPT, TIMEOUT
from menus_terminal import configure, ssh_menus
from ssh import FIRST_PASSWORD, log_out

NEW_PASSWORD = "Qx7-Zebra!"
ALREADY_ACTIVE = "KORV Shell is already active. Cannot start another instance."
SAMPLE_OPTION = 'record code=2 text="Sample substation"'
RUNAWAY = BUILD / "tests" / "test_runaway.out"


def change_password(terminal, user, password):
    result = terminal.command(f"passwd {user}", ("New password: ", password), ("Re-enter new password: ", password))
    assert result.value == 0, result.output
    return result.output


def test_a_start_whose_port_somebody_else_holds_fails(ssh):
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", ssh.shell_port))
        holder.listen()
        with pytest.raises(AssertionError, match=f"ipssh: cannot listen on 127.0.0.1:{ssh.shell_port}"):
            ssh.power_on()


def test_only_the_right_password_logs_in_and_gives_the_users_level(ssh):
    ssh.power_on()
    stored = ssh.board.path("/user/Q935SHAD").read_text().splitlines()[-1].split(":")
    logins = [
        ("viewer", FIRST_PASSWORD, "Read Only"),
        ("service", FIRST_PASSWORD, "Maintenance"),
        ("admin", FIRST_PASSWORD, "Read/Write"),
        ("admin", "wrong", None),
        (stored[0], stored[1], None),
        ("nobody", FIRST_PASSWORD, None),
        ("recover", "quoblt", None),
    ]
    assert [(user, password, ssh.access_level(user, password)) for user, password, _ in logins] == logins


def test_a_changed_password_holds_at_once_and_is_kept_nowhere_in_the_clear(ssh):
    admin = ssh.power_on().shell("admin")
    shown = change_password(admin, "viewer", NEW_PASSWORD)
    log_out(admin)
    assert ssh.access_level("viewer", FIRST_PASSWORD) is None
    assert ssh.access_level("admin", NEW_PASSWORD) is None

    viewer = ssh.shell("viewer", NEW_PASSWORD)
    for line in ["el /p", "ul", "dir /d Q935SHAD", "ft Q935SHAD", "df /user/Q935SHAD"]:
        shown += viewer.command(line).output
    shown += ssh.console.command("ac").output
    ssh.console.power_off()

    hashes = [line.split(":")[1][:44] for line in ssh.board.path("/user/Q935SHAD").read_text().splitlines()]
    assert not [secret for secret in [NEW_PASSWORD, *hashes] if secret in shown]
    files = [path for path in ssh.board.directory.rglob("*") if path.is_file()]
    assert not [path for path in files if NEW_PASSWORD.encode() in path.read_bytes()]


def test_one_shell_at_a_time_and_a_killed_client_frees_it(ssh):
    first = ssh.power_on().shell("service")
    second = ssh.connect("admin")
    second.expect(ALREADY_ACTIVE)
    second.stream.expect(pexpect.EOF)
    assert "Maintenance" in first.command("ac").output
    assert ssh.console.command("netstat").output.count("ESTABLISHED") >= 1

    first.send_line("ping localhost 32000")
    first.expect("Reply from")
    first.stream.kill(signal.SIGKILL)
    # A refused login takes a second, which is as long as the ping needs to notice.
    for _ in range(10):
        if ssh.connect("admin").stream.expect_exact([PROMPT, pexpect.EOF]) == 0:
            return
    raise AssertionError("the shell stays locked")


def test_the_host_key_and_the_passwords_outlive_a_reset_and_the_loss_of_either_copy(ssh):
    ssh.power_on()
    change_password(ssh.console, "admin", NEW_PASSWORD)
    client = ssh.shell("admin", NEW_PASSWORD)
    client.send_line("boot")
    client.stream.expect(pexpect.EOF)
    ssh.console.enter_shell()
    assert ssh.access_level("admin", NEW_PASSWORD) == "Read/Write"

    ssh.console.power_off()
    for path in ["/user/Q935SHAD", "/user/pkey_db/default_rsa"]:
        ssh.board.path(path).unlink()
    assert ssh.power_on().access_level("admin", NEW_PASSWORD) == "Read/Write"

    ssh.console.power_off()
    with open(ssh.board.directory / "nvram.bin", "r+b") as memory:
        memory.write(bytes(1024 * 1024))
    assert ssh.power_on().access_level("admin", NEW_PASSWORD) == "Read/Write"


def test_a_host_key_of_more_bits_is_kept_and_comes_back_when_its_file_is_lost(ssh, tmp_path):
    ssh.power_on().console.power_off()
    key = tmp_path / "default_rsa"
    subprocess.run(["openssl", "genrsa", "-traditional", "-out", key, "4096"], check=True, capture_output=True)
    ssh.board.put("/user/pkey_db/default_rsa", key)
    assert "SSH:" not in ssh.power_on().console.greeting
    assert ssh.access_level("admin") == "Read/Write"

    ssh.console.power_off()
    ssh.board.path("/user/pkey_db/default_rsa").unlink()
    ssh.power_on()
    assert ssh.board.path("/user/pkey_db/default_rsa").read_bytes() == key.read_bytes()
    assert ssh.access_level("admin") == "Read/Write"


def test_an_unusable_host_key_is_named_where_it_was_put_until_it_is_removed(ssh):
    ssh.power_on()
    assert ssh.access_level("admin") == "Read/Write"
    ssh.console.power_off()
    stored = ssh.board.path("/user/pkey_db/default_rsa").read_bytes()
    ssh.board.put("/user/pkey_db/default_rsa", b"-----BEGIN RSA PRIVATE KEY-----\nnot a key\n")

    greeting = ssh.power_on(serving=False).console.greeting
    assert "the host key /user/pkey_db/default_rsa is not usable" in greeting
    assert "Remove it and restart to return to the stored key" in greeting
    assert not [line for line in ssh.console.command("netstat").output.splitlines() if "LISTEN" in line]

    ssh.console.power_off()
    ssh.board.path("/user/pkey_db/default_rsa").unlink()
    ssh.power_on()
    assert ssh.access_level("admin") == "Read/Write"
    assert ssh.board.path("/user/pkey_db/default_rsa").read_bytes() == stored


def test_silent_and_babbling_peers_hold_nobody_up(ssh):
    ssh.power_on()
    address = ("127.0.0.1", ssh.shell_port)
    with socket.create_connection(address), socket.create_connection(address) as babbler:
        babbler.sendall(b"SSH-2.0-x\r\n" + bytes(range(256)) * 64)
        client = ssh.shell("viewer")
        # More output than the terminal holds, behind more input than it holds.
        client.send("help\r" * 40 + "ac\r")
        assert client.expect("Access level is Read Only.").count("Show Pending Task Info") == 40


def test_whoever_connects_is_served_after_the_watchdog_and_the_applications(ssh):
    # A flood of clients keeps their tasks busy with key exchanges and password checks. Were they more urgent than the
    # watchdog's service, the watchdog would reset the board, and a reset forgets every lock-out; were they more
    # urgent than the applications, the controller's work would wait for outsiders.
    ssh.power_on()
    with socket.create_connection(("127.0.0.1", ssh.shell_port)) as peer:
        peer.settimeout(TIMEOUT)
        assert peer.recv(8)
        tasks = ssh.console.command("i").output.splitlines()
    rows = [line.split() for line in tasks]
    priority = {row[0]: int(row[2]) for row in rows if len(row) > 2 and row[2].isdigit()}
    connections = [value for name, value in priority.items() if re.fullmatch(r"ipssh_\d+", name)]
    others = [value for name, value in priority.items() if not name.startswith("ipssh")]
    assert connections and "tWdtService" in priority and min(connections) > max(others)


def task_priorities(listing):
    rows = [line.split() for line in listing.splitlines()]
    return {row[0]: int(row[2]) for row in rows if len(row) > 2 and row[2].isdigit()}


def run_away(call):
    """Has the test application keep the processor, and returns once it does."""
    call("runawayHeld = 1")
    deadline = time.monotonic() + TIMEOUT
    while call("runawayRunning").value != 1:
        assert time.monotonic() < deadline, "the application did not run away"


def test_a_logged_in_session_answers_while_an_application_runs_away(ssh):
    # An engineer must be able to look at a runaway application over SSH, as on the console.
    ssh.power_on("--module", RUNAWAY)
    shell = ssh.shell("admin")
    menus = ssh_menus(ssh, "viewer")
    call = ssh.console.c_shell()
    run_away(call)

    assert "Access level is Read/Write." in shell.command("ac").output
    menus.press("2", "System Functions Menu")
    priority = task_priorities(call("i").output)
    assert call("runawayRunning").value == 1
    call("runawayHeld = 0")
    # Served before the applications, but never before the watchdog's service.
    relays = [value for name, value in priority.items() if re.fullmatch(r"ipssh_\d+", name)]
    assert len(relays) == 2 and priority["tWdtService"] < min(relays) and max(relays) < priority["RUNA"]


def test_a_sessions_output_leaves_no_faster_than_a_fast_serial_line(ssh):
    # Whatever a client's keys have the shell write is sent at a 115,200-baud line's pace, so that the work they
    # cause is bounded as at a port.
    ssh.power_on()
    shell = ssh.shell("admin")
    call = ssh.console.c_shell()
    start = call("tickGet").value
    for _ in range(10):
        shell.send_line("i")
    shell.send_line("ac")
    shell.stream.expect_exact("Access level is")
    received = len(shell.stream.before)
    seconds = (call("tickGet").value - start) / 1000
    # A first screenful and what the terminal holds may leave at once.
    assert 20_000 < received <= 11_520 * seconds + 2 * 4096


def test_one_client_host_takes_no_more_than_half_of_the_places(ssh):
    ssh.power_on()

    def greeted(source):
        peer = socket.create_connection(("127.0.0.1", ssh.shell_port), source_address=(source, 0))
        peer.settimeout(TIMEOUT)
        banner = b""
        while len(banner) < 8 and (part := peer.recv(8 - len(banner))):
            banner += part
        return peer, banner

    held = [greeted("127.0.0.1") for _ in range(10)]
    assert {banner for _, banner in held} == {b"SSH-2.0-"}
    refused, banner = greeted("127.0.0.1")
    assert banner == b""
    other, banner = greeted("127.0.0.2")
    assert banner == b"SSH-2.0-"
    for peer, _ in [*held, (refused, None), (other, None)]:
        peer.close()


def test_the_menus_port_gives_each_client_a_place_and_takes_it_back(ssh):
    ssh.power_on()
    ssh.connect("viewer", "wrong", port=ssh.menus_port).expect("Permission denied")
    # More logins than there are network ports.
    for user in ["viewer", "service", "admin"]:
        ssh_menus(ssh, user).terminal.stream.kill(signal.SIGKILL)


@pytest.mark.parametrize(
    "options, attempts, minutes",
    [((), 3, 3), (("record code=4 value=2", "record code=5 value=1"), 2, 1)],
    ids=["by default", "as configured"],
)
def test_failed_logins_of_a_name_on_either_port_lock_it_out_for_minutes(ssh, options, attempts, minutes):
    # Without a serial port, whose menus wait for a person, the board's clock may run ahead of the wall's.
    serial_port = ('record port=1  task="VLX0"', "")
    configure(ssh.board, serial_port, (SAMPLE_OPTION, "\n    ".join([SAMPLE_OPTION, *options])))
    ssh.power_on()
    ports = itertools.cycle([ssh.menus_port, ssh.shell_port])

    def refuse(user="admin", password="wrong"):
        ssh.connect(user, password, port=next(ports)).expect("Permission denied")

    # A login starts the count again.
    for _ in range(attempts - 1):
        refuse()
    assert ssh.access_level("admin") == "Read/Write"
    # Blanks behind a name leave the user the same.
    for user in ["admin ", *["admin"] * (attempts - 1)]:
        refuse(user)
    refuse(password=FIRST_PASSWORD)
    refuse(password=FIRST_PASSWORD)
    assert ssh.access_level("service") == "Maintenance"
    assert f"SSH: admin locked out for {minutes} min after {attempts} failures" in ssh.console.command("el").output

    # Neither the refusals meanwhile nor the right password shortens or lengthens the lock-out.
    call = ssh.console.c_shell()
    for _ in range(2 * minutes - 1):
        call("taskDelay 30000")
    assert ssh.access_level("admin") is None
    call("taskDelay 40000")
    assert ssh.access_level("admin") == "Read/Write"


@pytest.mark.parametrize(
    "make_key",
    [
        ["openssl", "genrsa", "-traditional", "-aes128", "-passout", "pass:xx", "2048"],
        ["openssl", "genpkey", "-algorithm", "RSA", "-aes-128-cbc", "-pass", "pass:xx"],
        ["ssh-keygen", "-t", "rsa", "-N", "xx"],
        ["ssh-keygen", "-t", "ecdsa", "-N", ""],
        ["ssh-keygen", "-t", "ed25519", "-N", ""],
        ["openssl", "genrsa", "-traditional", "512"],
        ["mkdir"],
    ],
    ids=["encrypted PEM", "encrypted PKCS#8", "encrypted OpenSSH", "ECDSA", "ed25519", "RSA too small", "a folder"],
)
def test_a_host_key_that_is_encrypted_small_or_not_rsa_is_named_and_the_board_starts(ssh, tmp_path, make_key):
    key = tmp_path / "default_rsa"
    if make_key[0] == "mkdir":
        ssh.board.path("/user/pkey_db/default_rsa").mkdir(parents=True)
    elif make_key[0] == "ssh-keygen":
        subprocess.run([*make_key, "-q", "-f", key], check=True, capture_output=True)
        ssh.board.put("/user/pkey_db/default_rsa", key)
    else:
        key.write_bytes(subprocess.run(make_key, check=True, capture_output=True).stdout)
        ssh.board.put("/user/pkey_db/default_rsa", key)

    greeting = ssh.power_on(serving=False).console.greeting
    assert "the host key /user/pkey_db/default_rsa is not usable" in greeting
    assert not [line for line in ssh.console.command("netstat").output.splitlines() if "LISTEN" in line]
    ssh.console.power_off()


def other_names(prefix, count):
    return [f"{prefix}{number}" for number in range(count)]


# Failed logins in turn: names, wrong passwords on each one's connection, and clients at once.
OUTSIDERS = {
    "throw-away names locked first": [
        (other_names("throw-away", 300), 3, 8),
        (["admin"], 2, 1),
        (["never-seen1"], 1, 1),
        (["admin"], 2, 1),
        (["never-seen2"], 1, 1),
    ],
    "other names between guesses": [
        (["admin"], 1, 1),
        (other_names("first", 258), 1, 8),
        (["admin"], 1, 1),
        (other_names("second", 258), 1, 8),
        (["admin"], 1, 1),
    ],
    "eight clients at once": [(["admin", "service", "viewer", *other_names("client", 285)] * 3, 1, 8)],
    "a locked name outlives a flood of others": [(["admin"], 3, 1), (other_names("flood", 400), 1, 8)],
}


@pytest.mark.parametrize("failures", OUTSIDERS.values(), ids=OUTSIDERS.keys())
def test_other_names_failing_never_make_the_server_forget_a_names_failures(ssh, failures):
    ssh.power_on()
    for names, tries, clients in failures:
        ssh.fail_logins(names, tries, clients)
    locked = {"admin", "service", "viewer"} & {name for names, _, _ in failures for name in names}
    assert [user for user in sorted(locked) if ssh.access_level(user) is not None] == []


def resident_bytes(console):
    """Of the controller that runs now: each start is a process of its own, the child of the one that supplies it."""
    supply = console.stream.pid
    controller = open(f"/proc/{supply}/task/{supply}/children", encoding="ascii").read().split()[0]
    status = open(f"/proc/{controller}/status", encoding="ascii").read()
    return int(re.search(r"VmRSS:\s+(\d+) kB", status).group(1)) * 1024


def test_names_of_any_length_and_any_number_of_lock_outs_cost_the_board_a_bounded_amount(ssh, monkeypatch):
    # What the sanitizer holds back of freed memory is no part of what the board keeps.
    monkeypatch.setenv("ASAN_OPTIONS", ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "quarantine_size_mb=0"])))
    # One failure locks a name out. Without a serial port, whose menus wait for a person, the board's clock may run
    # ahead of the wall's.
    serial_port = ('record port=1  task="VLX0"', "")
    configure(ssh.board, serial_port, (SAMPLE_OPTION, f"{SAMPLE_OPTION}\n    record code=4 value=1"))
    ssh.power_on()
    long_names = [f"{number:04}" * (50 * 1024) for number in range(160)]
    ssh.fail_logins(long_names[:10])
    before = resident_bytes(ssh.console)
    ssh.fail_logins(long_names[10:])
    assert resident_bytes(ssh.console) - before < 1024 * 1024
    ssh.fail_logins(other_names("short", 250), clients=8)

    # A minute after the last, the error log has been told of every lock-out, in a few lines.
    ssh.console.c_shell()("taskDelay 61000")
    ssh.console.command("korva")
    logged = [line for line in ssh.console.command("el").output.splitlines() if "SSH:" in line]
    told = [int(count) for line in logged for count in re.findall(r"SSH: (\d+) more names locked out", line)]
    assert len([line for line in logged if "locked out for 3 min after 1 failures" in line]) == 3
    assert sum(told) == len(long_names) + 250 - 3
    assert len(logged) <= 6

    # Lock-outs a few at a time are no way round it: the full lines come back slowly.
    for round in range(3):
        ssh.fail_logins(other_names(f"round{round}-", 3))
        ssh.console.c_shell()("taskDelay 61000")
        ssh.console.command("korva")
    logged = [line for line in ssh.console.command("el").output.splitlines() if "SSH:" in line]
    assert len([line for line in logged if "locked out for 3 min after 1 failures" in line]) == 3
    told = [int(count) for line in logged for count in re.findall(r"SSH: (\d+) more names locked out", line)]
    assert sum(told) == len(long_names) + 250 + 9 - 3
