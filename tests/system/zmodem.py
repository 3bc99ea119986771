"""Sends files to the board's `rz` with the real `sz`.

`sz` runs on a pseudo terminal of its own, as it would on a PC's serial port: its terminal settings stay on its side,
and its terminal takes the flow control that it asked for. A cable joins that terminal to the board's console or port.
"""

import contextlib
import dataclasses
import errno
import os
import select
import subprocess
import tty

from board import PROMPT, TIMEOUT


@dataclasses.dataclass
class Run:
    """How a program on the far end of the cable ended, and what it said on its standard error."""

    code: int
    said: str
    heard: bytes  # the last of what the program was sent


def send(terminal, *arguments, alter=None):
    """Runs `sz`, which types "rz" itself, on a terminal at the prompt. Returns its exit code, back at the prompt.

    `alter(offset, data)` returns what the line makes of the sender's bytes.
    """
    return sender(terminal, "--quiet", *arguments, alter=alter).code


def sender(line, *arguments, alter=None, shell=None):
    """As `send`, with all of what `sz` said. `shell` is where the prompt comes back, when that is not the line."""
    run = joined(["sz", *map(str, arguments)], line.stream.child_fd, alter)
    if shell not in (None, line):
        shell.expect(PROMPT)
    elif PROMPT.encode() not in run.heard:
        line.expect(PROMPT)
    return run


def joined(command, line, alter=None):
    """Runs a program on a terminal of its own, joined to `line` by a cable until the program ends."""
    with on_own_terminal(command) as (own, program):
        heard = Cable(line, own, alter).carry()
        said = program.stderr.read().decode("latin-1")
    return Run(program.returncode, said, heard)


@contextlib.contextmanager
def on_own_terminal(command, cwd=None):
    """Runs a program on a new pseudo terminal, as on a serial port. Gives the master, for a cable, and the process.

    Leaving waits for the program to end, unless that is on an error.
    """
    own, far = os.openpty()
    tty.setraw(far)
    program = subprocess.Popen(command, stdin=far, stdout=far, stderr=subprocess.PIPE, cwd=cwd)
    os.close(far)
    try:
        yield own, program
        program.wait(TIMEOUT)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        program.stderr.close()
        os.close(own)


class Cable:
    """Carries bytes both ways between two terminals, as a null-modem cable joins two serial ports.

    `line` is the board's end, `own` the master of the program's terminal. What the program sends passes through
    `alter(offset, data)` on its way.
    """

    def __init__(self, line, own, alter=None):
        self.line, self.own = line, own
        self.alter = alter or (lambda offset, data: data)

    def carry(self):
        """Until the program's end of the cable is closed and what it sent has arrived. Returns the last heard."""
        heard, to_line, to_own, offset = b"", b"", b"", 0
        ends = (self.line, self.own)
        blocking = [os.get_blocking(end) for end in ends]
        for end in ends:
            os.set_blocking(end, False)
        try:
            while True:
                # Neither side gets ahead of the other by more than one read.
                readers = ([] if to_own else [self.line]) + ([] if to_line else [self.own])
                writers = ([self.line] if to_line else []) + ([self.own] if to_own else [])
                readable, writable, _ = select.select(readers, writers, [], TIMEOUT)
                assert readable or writable, f"the transfer stalled after {offset} bytes"
                if self.line in readable:
                    to_own = os.read(self.line, 65536)
                    heard = (heard + to_own)[-256:]
                if self.own in readable:
                    if not (data := _read_or_end(self.own)):
                        return heard
                    to_line = self.alter(offset, data)
                    offset += len(data)
                if self.line in writable:
                    to_line = to_line[os.write(self.line, to_line) :]
                if self.own in writable:
                    to_own = to_own[_write_or_drop(self.own, to_own) :]
        finally:
            for end, was in zip(ends, blocking):
                os.set_blocking(end, was)


def _read_or_end(fd):
    """Nothing once the program's terminal is closed: its master then fails, after all that was written has come."""
    try:
        return os.read(fd, 65536)
    except OSError as failure:
        if failure.errno != errno.EIO:
            raise
        return b""


def _write_or_drop(fd, data):
    try:
        return os.write(fd, data)
    except OSError as failure:
        if failure.errno != errno.EIO:
            raise
        return len(data)
