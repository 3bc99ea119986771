"""Sends files to the board's `rz` with the real `sz`."""

import os
import select
import subprocess

from board import PROMPT, TIMEOUT


def send(terminal, *arguments, alter=None):
    """Runs `sz`, which types "rz" itself, on a terminal at the prompt. Returns its exit code, back at the prompt.

    `alter(offset, data)` returns what the line makes of the sender's bytes.
    """
    line = terminal.stream.child_fd
    command = ["sz", "--quiet", *map(str, arguments)]
    with subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0) as sender:
        try:
            heard = _relay(line, sender, alter or (lambda offset, data: data))
        except BaseException:
            sender.kill()
            raise
    if PROMPT.encode() not in heard:
        terminal.expect(PROMPT)
    return sender.returncode


def _relay(line, sender, alter):
    heard, pending, offset = b"", b"", 0
    os.set_blocking(line, False)
    while True:
        sources = [line] if pending else [line, sender.stdout]
        readable, writable, _ = select.select(sources, [line] if pending else [], [], TIMEOUT)
        assert readable or writable, f"the transfer stalled after {offset} bytes"
        if line in readable:
            answer = os.read(line, 65536)
            heard = (heard + answer)[-256:]
            try:
                sender.stdin.write(answer)
            except BrokenPipeError:
                pass
        if writable:
            pending = pending[os.write(line, pending) :]
        if sender.stdout in readable:
            if not (data := sender.stdout.read(4096)):
                os.set_blocking(line, True)
                return heard
            pending = alter(offset, data)
            offset += len(data)
