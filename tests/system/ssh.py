"""A board that serves SSH, and OpenSSH's client."""

import concurrent.futures
import os
import subprocess

import pexpect
from board import BUILD, PROMPT, TIMEOUT, Terminal, free_ports

SAMPLE_CONFIGURATION = BUILD / "examples" / "device.shx"
FIRST_PASSWORD = "pivrodax"
# What a board's greeting says when its SSH server could not start.
NOT_SERVING = ("ipssh: cannot listen on", "WARNING: cannot start the SSH server")


class SshBoard:
    """Runs a board with the sample configuration. The client insists on the host key that it saw first."""

    def __init__(self, board):
        self.board = board
        self.menus_port, self.shell_port = free_ports(2)
        self._clients = []
        board.put("/user/device.shx", SAMPLE_CONFIGURATION)

    def power_on(self, *options, serving=True):
        """Unless `serving` is false, the SSH server must have started: its port may have been taken meanwhile by
        something else on this machine, whose answers would otherwise pass for the board's."""
        ports = f"{self.menus_port},{self.shell_port}"
        self.console = self.board.applications("--ssh-ports", ports, *options)
        if serving:
            failures = [line for line in self.console.greeting.splitlines() if any(map(line.__contains__, NOT_SERVING))]
            assert not failures, f"the SSH server did not start on ports {ports}: {failures}"
        return self

    def _arguments(self, user, port, prompts=1):
        options = {
            "UserKnownHostsFile": self.board.directory / "known_hosts",
            "GlobalKnownHostsFile": "/dev/null",
            "HostKeyAlias": "board",
            "StrictHostKeyChecking": "accept-new",
            "PreferredAuthentications": "password",
            "NumberOfPasswordPrompts": prompts,
        }
        arguments = ["-F", "/dev/null", "-p", str(port or self.shell_port), "-l", user]
        if len(user) > 1000:
            # Longer than a command line's argument may be.
            configuration = self.board.directory / f"ssh-config-{len(user)}-{hash(user)}"
            configuration.write_text(f"User {user}\n")
            arguments[1], arguments[-2:] = str(configuration), []
        return [*arguments, *(f"-o{name}={value}" for name, value in options.items()), "127.0.0.1"]

    def connect(self, user, password=FIRST_PASSWORD, port=None):
        """Returns the client's terminal as soon as the password has been typed."""
        client = Terminal(pexpect.spawn("ssh", self._arguments(user, port), encoding="latin-1", timeout=TIMEOUT))
        self._clients.append(client)
        client.expect("password: ")
        client.send_line(password)
        return client

    def fail_logins(self, users, tries=1, clients=1, port=None):
        """Has each name refused a wrong password as many times, on a connection of its own, with that many clients
        at once. Each client takes the next name when it is done."""
        answer = self.board.directory / "wrong-password"
        answer.write_text("#!/bin/sh\necho wrong\n")
        answer.chmod(0o755)
        environment = {**os.environ, "SSH_ASKPASS": str(answer), "SSH_ASKPASS_REQUIRE": "force"}

        def refuse(user):
            if len(user) > 1000:
                # The client would ask for the password with a prompt too long for an argument of the helper, and
                # its message of the refusal is cut short within the name.
                for _ in range(tries):
                    client = self.connect(user, "wrong", port)
                    client.stream.expect(pexpect.EOF)
                    assert client.stream.wait() == 255
                return
            # Nothing but the wrong password is offered, so the client ends as soon as the board has refused it. A
            # connection that the board could not take yet, with as many as it serves still closing, is tried again.
            for _ in range(5):
                ended = subprocess.run(["ssh", *self._arguments(user, port, tries)], env=environment, timeout=TIMEOUT,
                                       stdin=subprocess.DEVNULL, capture_output=True, start_new_session=True)
                if b"Permission denied" in ended.stderr or b"Connection" not in ended.stderr:
                    break
            assert b"Permission denied" in ended.stderr, ended.stderr[-1500:]

        with concurrent.futures.ThreadPoolExecutor(clients) as pool:
            list(pool.map(refuse, users))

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
