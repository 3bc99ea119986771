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
import tempfile
import threading
import tty

from board import PROMPT, TIMEOUT


@dataclasses.dataclass
class Run:
    """How a program on the far end of the cable ended, and what it said on its standard error."""

    code: int
    said: str
    heard: bytes  # the last of what the program was sent
    sent_back: int  # how many bytes that was in all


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
    # A file, since nobody would read a pipe while the cable is busy.
    with tempfile.TemporaryFile() as said:
        with on_own_terminal(command, stderr=said) as (own, program):
            cable = Cable(line, own, alter)
            heard = cable.carry()
        said.seek(0)
        return Run(program.returncode, said.read().decode("latin-1"), heard, cable.carried_back)


@contextlib.contextmanager
def on_own_terminal(command, cwd=None, stderr=None):
    """Runs a program on a new pseudo terminal, as on a serial port. Gives the master, for a cable, and the process.

    Leaving waits for the program to end, unless that is on an error.
    """
    own, far = os.openpty()
    tty.setraw(far)
    program = subprocess.Popen(command, stdin=far, stdout=far, stderr=stderr, cwd=cwd)
    os.close(far)
    try:
        yield own, program
        program.wait(TIMEOUT)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        os.close(own)


class Cable:
    """Carries bytes both ways between two terminals, each way on its own, as a null-modem cable joins two serial ports.

    `line` is the board's end, `own` the master of the program's terminal. What the program sends passes through
    `alter(offset, data)` on its way.
    """

    def __init__(self, line, own, alter=None):
        self.line, self.own = line, own
        self.alter = alter or (lambda offset, data: data)
        self.heard = b""
        self.carried_back = 0

    def carry(self):
        """Until the program's end of the cable is closed and what it sent has arrived. Returns the last heard."""
        ends = (self.line, self.own)
        blocking = [os.get_blocking(end) for end in ends]
        for end in ends:
            os.set_blocking(end, False)
        stop, stopped = os.pipe()
        back = threading.Thread(target=self._carry_back, args=(stop,))
        back.start()
        try:
            self._carry_forth(stop)
        finally:
            os.write(stopped, b"x")
            back.join()
            os.close(stop)
            os.close(stopped)
            for end, was in zip(ends, blocking):
                os.set_blocking(end, was)
        return self.heard

    def _carry_forth(self, stop):
        offset = 0
        while True:
            readable, _, _ = select.select([self.own], [], [], TIMEOUT)
            assert readable, f"the transfer stalled after {offset} bytes"
            if not (data := _read_or_end(self.own)):
                return
            _write_all(self.line, self.alter(offset, data), stop)
            offset += len(data)

    def _carry_back(self, stop):
        while True:
            readable, _, _ = select.select([self.line, stop], [], [])
            if stop in readable or not (data := _read_or_end(self.line)):
                return
            self.heard = (self.heard + data)[-256:]
            self.carried_back += len(data)
            if not _write_all(self.own, data, stop):
                return


def _read_or_end(fd):
    """Nothing once the terminal's program has closed it: its master then fails, after all that was written has come."""
    try:
        return os.read(fd, 65536)
    except OSError as failure:
        if failure.errno != errno.EIO:
            raise
        return b""


def _write_all(fd, data, stop):
    """Drops what a closed terminal cannot take. False when `stop` became readable first."""
    while data:
        try:
            data = data[os.write(fd, data) :]
        except BlockingIOError:
            readable, writable, _ = select.select([stop], [fd], [], TIMEOUT)
            assert readable or writable, "the line stalled"
            if readable:
                return False
        except OSError as failure:
            if failure.errno != errno.EIO:
                raise
            break
    return True
