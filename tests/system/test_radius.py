import hashlib
import shutil
import socket
import struct
import threading

import pexpect
import pytest
from board import TIMEOUT, free_ports
from menus_terminal import serial_menus
from ssh import FIRST_PASSWORD

SECRET = "a shared: secret"
PASSWORD = "from-the-server"

DICTIONARY = """
VENDOR Korva 7394
ATTRIBUTE Korva-Role 1 octets Korva
"""

SERVER = """
logdir = {directory}
run_dir = {directory}
security {{
    reject_delay = 0
}}
client board {{
    ipaddr = 127.0.0.1
    secret = "{secret}"
}}
modules {{
    files {{
        filename = {directory}/users
    }}
    pap {{
    }}
}}
server default {{
    listen {{
        type = auth
        ipaddr = 127.0.0.1
        port = {port}
    }}
    authorize {{
        files
        pap
    }}
    authenticate {{
        pap
    }}
}}
"""

# Name, what the server replies with, and the level that this gives with the sample configuration.
USERS = [
    ("vera", "Korva-Role = 0x00000001", "Read Only"),
    ("sam", 'Reply-Message = "Hello", Korva-Role = 0x00000002', "Maintenance"),
    ("ada", "Korva-Role = 0x00000003", "Read/Write"),
    ("ursula", "Korva-Role = 0x00000009", None),
    ("stranger", "", None),
    ("viewer", "", "Read Only"),
    ("service", "Korva-Role = 0xffffffff", None),
    ("admin", "Korva-Role = 0x03", None),
]


@pytest.fixture
def silent_server():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as server:
        server.bind(("127.0.0.1", 0))
        server.settimeout(TIMEOUT)
        yield server


class Forger:
    """Answers every request with the Access-Accepts for Read/Write that `replies` names, in turn: signed with
    the secret, with another one, with zeros, for another request, or cut short; or with a signed Access-Reject."""

    ROLE = struct.pack(">BBIBBI", 26, 12, 7394, 1, 6, 3)

    def __init__(self, server):
        self.server = server
        self.replies = []
        self.attributes = self.ROLE
        self.requests = 0
        # Seconds for which each answer is held back, as servers do with their refusals.
        self.delay = 0
        threading.Thread(target=self._answer, daemon=True).start()

    def _answer(self):
        while True:
            try:
                request, sender = self.server.recvfrom(4096)
            except OSError:
                return
            self.requests += 1
            answers = [self._forge(reply, request) for reply in self.replies]
            threading.Timer(self.delay, self._send, (answers, sender)).start()

    def _send(self, answers, sender):
        for answer in answers:
            try:
                self.server.sendto(answer, sender)
            except OSError:
                return

    def _forge(self, reply, request):
        identifier = (request[1] + (reply == "other request")) % 256
        code = 3 if reply == "reject" else 2
        header = struct.pack(">BBH", code, identifier, 20 + len(self.attributes))
        secret = {"another": "another", "zeros": None}.get(reply, SECRET)
        authenticator = bytes(16)
        if secret:
            authenticator = hashlib.md5(header + request[4:20] + self.attributes + secret.encode()).digest()
        packet = header + authenticator + self.attributes
        return packet[:-1] if reply == "cut short" else packet


@pytest.fixture
def forger(silent_server):
    return Forger(silent_server)


@pytest.fixture
def freeradius(tmp_path):
    """The port of a FreeRADIUS that knows `USERS`."""
    port = free_ports(1)[0]

    directory = tmp_path / "radius"
    directory.mkdir(mode=0o700)
    (directory / "dictionary").write_text(DICTIONARY)
    (directory / "radiusd.conf").write_text(SERVER.format(directory=directory, secret=SECRET, port=port))
    entries = [f'{name} Cleartext-Password := "{PASSWORD}"\n\t{reply}\n\n' for name, reply, _ in USERS]
    (directory / "users").write_text("".join(entries))
    for path in directory.iterdir():
        path.chmod(0o600)

    program = shutil.which("freeradius") or "/usr/sbin/freeradius"
    server = pexpect.spawn(program, ["-f", "-s", "-l", "stdout", "-d", str(directory)], timeout=TIMEOUT)
    try:
        server.expect_exact("Ready to process requests")
        yield port
    finally:
        server.close(force=True)


# The seconds that the board waits for an answer. A server that answers does so long before the first is over, however
# busy the machine; the second is for the cases whose server is silent, or whose answers the board drops. A case with
# both takes the third, a stall of some seconds for its answers against seven silent waits.
ANSWERED = 20
SILENT = 1
MIXED = 4


def power_on(ssh, port, secret=SECRET, timeout=ANSWERED):
    settings = {"server": f"127.0.0.1:{port}", "secret": secret, "timeout": timeout, "retries": 0}
    for name, value in settings.items():
        ssh.board.set(f"radius.{name}", value)
    return ssh.power_on()


def test_the_servers_role_gives_the_level(ssh, freeradius):
    power_on(ssh, freeradius)
    assert [(name, reply, ssh.access_level(name, PASSWORD)) for name, reply, _ in USERS] == USERS
    assert ssh.access_level("ada", "wrong") is None


def test_a_server_with_another_secret_admits_nobody(ssh, freeradius):
    assert power_on(ssh, freeradius, secret="another", timeout=SILENT).access_level("ada", PASSWORD) is None


@pytest.mark.parametrize(
    "replies, level",
    [
        (["zeros"], None),
        (["another"], None),
        (["other request"], None),
        (["cut short"], None),
        (["zeros", "another", "secret"], "Read/Write"),
        (["secret"], "Read/Write"),
    ],
    ids=lambda value: "+".join(value) if isinstance(value, list) else str(value),
)
def test_only_a_reply_signed_with_the_secret_counts(ssh, forger, replies, level):
    forger.replies = replies
    # Only a login has to wait for the genuine answer: the others' answers are dropped as if none had come.
    power_on(ssh, forger.server.getsockname()[1], timeout=ANSWERED if level else SILENT)
    assert ssh.access_level("nobody-known", PASSWORD) == level
    assert forger.requests == 1


def role(role_id, inner_length=6, length=12):
    return struct.pack(">BBIBBI", 26, length, 7394, 1, inner_length, role_id)


@pytest.mark.parametrize(
    "attributes, level",
    [
        (role(1), "Read Only"),
        (b"\x12\x04Hi" + role(1) + struct.pack(">BBI", 26, 7, 9) + b"x", "Read Only"),
        (struct.pack(">BBIBB", 26, 10, 7394, 2, 4) + b"ab" + role(1), "Read Only"),
        (role(1, inner_length=7), None),
        (role(1, inner_length=0), None),
        (role(1, inner_length=5), None),
        (role(1, inner_length=5, length=11)[:-1], None),
        (b"\x12\x01" + role(1), None),
        (b"\x12\x00" + role(1), None),
        (role(1, length=13), None),
        (role(1) + b"\x12", None),
        (struct.pack(">BBI", 26, 6, 7394) + role(1), None),
        (struct.pack(">BBIBB", 26, 8, 7394, 2, 3) + role(1), None),
        (role(1) + role(1), None),
        (role(1) + struct.pack(">BBIBBH", 26, 10, 7394, 1, 4, 1), None),
    ],
    ids=[
        "good role",
        "good role among others",
        "role after another of ours",
        "inner length past its end",
        "inner length 0",
        "inner length one short",
        "short role",
        "Reply-Message of length 1 first",
        "attribute of length 0 first",
        "outer length past the end",
        "a byte left over",
        "vendor attribute without a value",
        "another of ours with a bad length",
        "the same role twice",
        "a short second role",
    ],
)
def test_a_signed_accept_whose_role_does_not_parse_refuses_the_login(ssh, forger, attributes, level):
    # The user table makes admin Read/Write: only the role can make less of them.
    forger.replies = ["secret"]
    forger.attributes = attributes
    assert power_on(ssh, forger.server.getsockname()[1]).access_level("admin", PASSWORD) == level


def test_local_passwords_count_only_while_the_window_is_open(ssh, freeradius):
    power_on(ssh, freeradius)
    assert ssh.access_level("admin", FIRST_PASSWORD) is None

    assert ssh.console.command("ela 600").value == 0
    assert ssh.access_level("admin", FIRST_PASSWORD) == "Read/Write"
    assert ssh.access_level("admin", "wrong") is None

    assert ssh.console.command("ela /c").value == 0
    assert ssh.access_level("admin", FIRST_PASSWORD) is None


def test_a_server_that_never_answers_refuses_the_login_but_counts_no_failure(ssh, forger):
    port = forger.server.getsockname()[1]
    # The server is silent seven times, and answers in between.
    power_on(ssh, port, timeout=MIXED)
    for _ in range(4):
        assert ssh.access_level("admin", PASSWORD) is None
    forger.replies = ["secret"]
    assert ssh.access_level("admin", PASSWORD) == "Read/Write"
    assert "locked out" not in ssh.console.command("el").output

    # A genuine refusal is a failure.
    forger.replies = ["reject"]
    for _ in range(3):
        assert ssh.access_level("admin", PASSWORD) is None
    forger.replies = ["secret"]
    assert ssh.access_level("admin", PASSWORD) is None
    assert ssh.access_level("viewer", PASSWORD) == "Read/Write"
    # The locked name was not asked about.
    assert forger.requests == 4 + 1 + 3 + 1
    assert "SSH: admin locked out for 3 min after 3 failures" in ssh.console.command("el").output

    # While local passwords count, the password file judges what the server leaves unanswered.
    forger.replies = []
    assert ssh.console.command("ela 600").value == 0
    for _ in range(3):
        assert ssh.access_level("service", "wrong") is None
    assert ssh.access_level("service", FIRST_PASSWORD) is None
    assert "SSH: service locked out" in ssh.console.command("el").output


@pytest.mark.parametrize("delay", [1.5, 5.1])
def test_a_refusal_held_back_beyond_a_short_wait_still_counts(ssh, forger, delay):
    # A wait of one second, and a server that holds its refusals back for longer: as many do by default, or as long
    # as servers are let to, 5 s, and then a tenth of a second on the way back.
    forger.replies, forger.delay = ["reject"], delay
    power_on(ssh, forger.server.getsockname()[1], timeout=1)
    for _ in range(3):
        assert ssh.access_level("admin", "wrong") is None
    forger.replies, forger.delay = ["secret"], 0
    assert ssh.access_level("admin", PASSWORD) is None
    assert forger.requests == 3
    assert "SSH: admin locked out for 3 min after 3 failures" in ssh.console.command("el").output


def test_a_silent_server_locks_no_serial_port_of_the_menus(ssh, forger):
    # The port takes four attempts; an outage of the server must not use them up.
    power_on(ssh, forger.server.getsockname()[1], timeout=SILENT)
    terminal = serial_menus(ssh.board).wake("ENTER USER NAME:")
    for attempt in range(1, 5):
        terminal.attempt("admin", PASSWORD).wait_until(lambda: forger.requests == attempt, "the request")
    forger.replies = ["secret"]
    terminal.attempt("admin", PASSWORD).at_main_menu()
    assert "ACCESS DENIED" not in str(terminal)


def test_a_silent_server_fails_the_login_and_the_board_goes_on_meanwhile(ssh, silent_server):
    power_on(ssh, silent_server.getsockname()[1], timeout=4)
    client = ssh.connect("admin", FIRST_PASSWORD)
    assert FIRST_PASSWORD.encode() not in silent_server.recv(4096)

    # The connection is only there for as long as the login waits.
    assert "ESTABLISHED" in ssh.console.command("netstat").output
    assert client.stream.expect_exact(["Permission denied", pexpect.TIMEOUT], timeout=0) == 1
    client.expect("Permission denied")
