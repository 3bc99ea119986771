"""Drives korva-board through its terminals."""

import dataclasses
import fcntl
import hashlib
import io
import itertools
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import tty
from pathlib import Path

import pexpect
import pexpect.fdpexpect

REPOSITORY = Path(__file__).resolve().parents[2]
BUILD = REPOSITORY / os.environ.get("KORVA_BUILD", "build")
PROGRAM = BUILD / "korva-board"
INSTALLER = BUILD / "korva_ae.out"

TIMEOUT = 60
# Serial lines send no faster than their rate: the tests' consoles run at the fastest, unless they are about the rate.
CONSOLE_BAUD = 115200
# Within boot-flash.bin, where the boot monitor's log of console rates lies (docs/formats/boot-flash.md). Its first slot
# holds the rate twice; an empty table means 9600.
FLASH_START, BAUD_TABLE_START = 0xFF800000, 0xFFFE0000
BAUD_TABLE = BAUD_TABLE_START - FLASH_START
PROMPT = "KORV>"
POWER_CUT = 75
KERNEL, APPLICATION, PACKAGE = 2, 3, 4

# Latin-1 maps each byte to one character, so binary data passes through as well.
_STREAM_OPTIONS = {"encoding": "latin-1", "timeout": TIMEOUT, "maxread": 65536}


def with_trailer(data, file_type, attributes=0x02):
    """The bytes of a firmware file. The attributes say "paired" and "needs DOS" unless told otherwise."""
    digest = hashlib.md5(data).hexdigest()
    return data + f"[{file_type:08d};{attributes:08x};{len(data):08d};{digest}]\n".encode()


# Ports for the board's servers come from below the range that the kernel hands to outgoing connections, so that no
# client of another test can take one between our choice and the board's bind. Each test process, whether a pytest
# worker or a plain run, holds a block of its own for as long as it lives, claimed with a lock that every run on this
# machine sees, so that two runs side by side never choose the same port.
_PORT_BLOCK = 200
_PORT_BLOCKS = 87


def _claim_port_block():
    locks = Path(tempfile.gettempdir()) / "korva-port-blocks"
    locks.mkdir(exist_ok=True)
    for block in range(_PORT_BLOCKS):
        lock = open(locks / f"{block}.lock", "a")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            lock.close()
            continue
        _held_locks.append(lock)
        first = 15000 + block * _PORT_BLOCK
        return range(first, first + _PORT_BLOCK)
    raise RuntimeError(f"every one of the {_PORT_BLOCKS} blocks of test ports is held by another test process")


_held_locks = []
_next_ports = None


def _is_free(port):
    try:
        for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
            with socket.socket(socket.AF_INET, kind) as probe:
                probe.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False


def free_ports(count):
    """Loopback ports, for TCP or UDP, that nobody uses."""
    global _next_ports
    if _next_ports is None:
        _next_ports = itertools.cycle(_claim_port_block())
    return list(itertools.islice(filter(_is_free, _next_ports), count))


def korva_board(*arguments, timeout=TIMEOUT):
    """Runs the program to its end, with nobody at the console. `stdout` holds its errors too."""
    return subprocess.run(
        [PROGRAM, *map(str, arguments)],
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        encoding="latin-1",
        timeout=timeout,
        check=False,
    )


@dataclasses.dataclass
class Result:
    """What a shell command printed, with "\\n" for line ends and without the echo, and the value it gave."""

    output: str
    value: int | None


class Terminal:
    """Somebody's end of a line to the board. `stream` is a pexpect object, such as that of an SSH client."""

    def __init__(self, stream):
        self.stream = stream
        self.stream.delaybeforesend = None

    def send(self, keys):
        while keys:
            keys = keys[self.stream.send(keys) :]

    def send_line(self, line=""):
        self.send(line + "\r")

    def expect(self, text, timeout=TIMEOUT):
        """Waits for a text or a compiled pattern, and returns everything up to its end."""
        wait = self.stream.expect if isinstance(text, re.Pattern) else self.stream.expect_exact
        if wait([text, pexpect.EOF, pexpect.TIMEOUT], timeout=timeout) != 0:
            raise AssertionError(f"{text!r} did not come. What did:\n{self.stream.before[-4000:]}")
        return self.stream.before + self.stream.after

    def enter_shell(self):
        """Answers the shell's greeting, and returns everything up to its prompt."""
        greeting = self.expect("Press Enter to Continue...")
        self.send_line()
        return greeting + self.expect(PROMPT)

    def command(self, line, *answers, prompt=PROMPT, timeout=TIMEOUT):
        """Runs a command. Each answer is a pair: the question to wait for, and the line to type."""
        self.send_line(line)
        self.expect("\n")
        printed = ""
        for question, answer in answers:
            printed += self.expect(question, timeout)
            self.send_line(answer)
        printed += self.expect(prompt, timeout).removesuffix(prompt)
        values = re.findall(r"value = (-?\d+)", printed)
        return Result(printed.replace("\r", ""), int(values[-1]) if values else None)

    def c_shell(self):
        """Switches to the kernel's C shell, and returns a function that runs a line there."""
        self.command("eds")
        self.command("c", prompt="-> ")
        return lambda line: self.command(line, prompt="-> ")

    def close(self):
        self.stream.close()


class Console(Terminal):
    """The terminal on which a board runs."""

    def __init__(self, stream):
        super().__init__(stream)
        self.transcript = io.StringIO()
        stream.logfile_read = self.transcript

    def last_words(self):
        """The end of all that the board printed, read by a test or not, and how it ended."""
        try:
            while self.stream.isalive() and self.stream.read_nonblocking(65536, timeout=0):
                pass
        except (pexpect.TIMEOUT, pexpect.EOF):
            pass
        ending = "" if self.stream.isalive() else f"\n[exit status {self.stream.exitstatus}, signal {self.stream.signalstatus}]"
        return self.transcript.getvalue()[-4000:] + ending

    def wait(self, timeout=TIMEOUT):
        """Waits for the run to end, and returns its exit code. `rest` then holds what had not been read."""
        ended = self.stream.expect([pexpect.EOF, pexpect.TIMEOUT], timeout=timeout) == 0
        self.rest = self.stream.before
        assert ended, f"the board is still running. Its last output:\n{self.rest[-4000:]}"
        return self.stream.wait()

    def power_off(self):
        self.send("\x1d")
        assert self.wait() == 0, self.rest

    def close(self):
        self.stream.ptyproc.delayafterclose = 0.01
        self.stream.close(force=True)


class Board:
    """A board's directory. The `board` and `make_board` fixtures make one, and end what runs on it."""

    def __init__(self, directory):
        self.directory = Path(directory)
        self._terminals = []

    @classmethod
    def from_factory(cls, directory, *options, console_baud=CONSOLE_BAUD):
        """The boot monitor's console runs at `console_baud`, as an engineer set it once; with None, at the factory's
        9600 baud."""
        made = korva_board("init", directory, *options)
        assert made.returncode == 0, made.stdout
        board = cls(directory)
        if console_baud:
            with open(board.directory / "boot-flash.bin", "r+b") as flash:
                os.pwrite(flash.fileno(), struct.pack(">ii", console_baud, console_baud), BAUD_TABLE)
        return board

    def path(self, path):
        """The host's file for a path of the controller."""
        return self.directory / path.lstrip("/")

    def put(self, path, content):
        """Writes bytes, or the content of a host file, to a path of the controller."""
        self.path(path).parent.mkdir(parents=True, exist_ok=True)
        self.path(path).write_bytes(content.read_bytes() if isinstance(content, Path) else content)

    def deliver(self, module=INSTALLER):
        self.put("/tffs0/primary/appl.out", module)
        return self

    def set(self, name, value):
        """Adds a setting, named "section.key", to board.ini."""
        section, key = name.split(".", 1)
        with open(self.directory / "board.ini", "a", encoding="ascii") as ini:
            ini.write(f"\n[{section}]\n{key} = {value}\n")

    def run(self, *options, fast=True):
        """Powers on, and returns the console."""
        arguments = ["run", self.directory, *(["--fast"] if fast else []), *options]
        return self._keep(Console(pexpect.spawn(str(PROGRAM), list(map(str, arguments)), **_STREAM_OPTIONS)))

    def run_to_end(self, *options, timeout=TIMEOUT):
        """Powers on with nobody at the console, and waits until the board ends by itself."""
        return korva_board("run", self.directory, "--fast", *options, timeout=timeout)

    def shell(self, *options, fast=True):
        """The console at the maintenance shell's prompt; `greeting` holds what came before it."""
        console = self.run("--shell", *options, fast=fast)
        console.greeting = console.enter_shell()
        return console

    def applications(self, *options, fast=True):
        """The same, with the applications running."""
        return self.shell("--applications", *options, fast=fast)

    def attach(self, port):
        """A terminal on a serial port, such as "COM1", of the running board."""
        fd = os.open(self.directory / "dev" / port, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd, tty.TCSANOW)
        return self._keep(Terminal(pexpect.fdpexpect.fdspawn(fd, **_STREAM_OPTIONS)))

    def copy(self, name):
        """Another board in the same state, beside this one. It replaces an earlier copy of that name."""
        target = self.directory.with_name(f"{self.directory.name}-{name}")
        shutil.rmtree(target, ignore_errors=True)
        subprocess.run(["cp", "-a", "--sparse=always", self.directory, target], check=True)
        copy = Board(target)
        copy._terminals = self._terminals
        return copy

    def sweep_power_cuts(self, check, *options, run=None, changes=None):
        """Cuts the power of a fresh copy at one change after the other, until a run ends otherwise.

        `check(copy, n)` looks at each copy after its cut. `run(copy, *options)` returns the exit code of a run that
        needs somebody at the console. `changes` picks a rising sample. Returns the last change that was cut.
        """
        run = run or (lambda board, *arguments: board.run_to_end(*arguments).returncode)
        last = 0
        for change in changes or itertools.count(1):
            copy = self.copy("cut")
            code = run(copy, "--cut-power-at", change, *options)
            if code != POWER_CUT:
                assert code == 0, f"exit code {code} with --cut-power-at {change}"
                break
            try:
                check(copy, change)
            except Exception as failure:
                raise AssertionError(f"after --cut-power-at {change}, in {copy.directory}") from failure
            last = change
        return last

    def close(self):
        while self._terminals:
            self._terminals.pop().close()

    def consoles(self):
        return [terminal for terminal in self._terminals if isinstance(terminal, Console)]

    def _keep(self, terminal):
        self._terminals.append(terminal)
        return terminal
