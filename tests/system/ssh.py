"""A board that serves SSH, and OpenSSH's client."""

import pexpect
from board import BUILD, PROMPT, TIMEOUT, Terminal, free_ports

SAMPLE_CONFIGURATION = BUILD / "examples" / "device.shx"
FIRST_PASSWORD = "pivrodax"


class SshBoard:
    """Runs a board with the sample configuration. The client insists on the host key that it saw first."""

    def __init__(self, board):
        self.board = board
        self.menus_port, self.shell_port = free_ports(2)
        self._clients = []
        board.put("/user/device.shx", SAMPLE_CONFIGURATION)

    def power_on(self, *options):
        ports = f"{self.menus_port},{self.shell_port}"
        self.console = self.board.applications("--ssh-ports", ports, *options)
        return self

    def connect(self, user, password=FIRST_PASSWORD, port=None):
        """Returns the client's terminal as soon as the password has been typed."""
        options = {
            "UserKnownHostsFile": self.board.directory / "known_hosts",
            "GlobalKnownHostsFile": "/dev/null",
            "HostKeyAlias": "board",
            "StrictHostKeyChecking": "accept-new",
            "PreferredAuthentications": "password",
            "NumberOfPasswordPrompts": 1,
        }
        arguments = ["-F", "/dev/null", "-p", str(port or self.shell_port), "-l", user]
        arguments += [f"-o{name}={value}" for name, value in options.items()]
        client = Terminal(pexpect.spawn("ssh", [*arguments, "127.0.0.1"], encoding="latin-1", timeout=TIMEOUT))
        self._clients.append(client)
        client.expect("password: ")
        client.send_line(password)
        return client

    def shell(self, user, password=FIRST_PASSWORD):
        client = self.connect(user, password)
        client.expect(PROMPT)
        return client

    def access_level(self, user, password=FIRST_PASSWORD):
        """Logs in and out again. None when the login is refused."""
        client = self.connect(user, password)
        if client.stream.expect_exact([PROMPT, "Permission denied"]) == 1:
            return None
        level = client.command("ac").output.split("Access level is ")[1].split(".")[0]
        log_out(client)
        return level

    def close(self):
        for client in self._clients:
            client.stream.close(force=True)


def log_out(client):
    client.send_line("exit")
    client.stream.expect(pexpect.EOF)
    assert client.stream.wait() == 0
