"""An engineer's VT100 on a port of the menus. Tests look at its screen, never at the bytes."""

import subprocess
import time

import pexpect
import pyte
from board import BUILD, REPOSITORY, TIMEOUT
from ssh import FIRST_PASSWORD

SAMPLE_APPLICATION = BUILD / "examples" / "sample_application.out"

ENTER, ESCAPE = "\r", "\x1b"
UP, DOWN, RIGHT, LEFT = (f"\x1b[{letter}" for letter in "ABCD")
LOGGED_OFF = "VELMORIS II logged off."
# The fastest rate that the menus offer a serial port, so that a screen takes a fraction of a second.
MENUS_BAUD = 38400


def ctrl(letter):
    return chr(ord(letter) - ord("@"))


def configure(board, *replacements, additions="", baud=MENUS_BAUD):
    """Gives a board the sample configuration, with pairs of old and new text replaced in its description, and the
    menus' serial ports at that rate."""
    examples = REPOSITORY / "examples"
    lines = (examples / "sample.cfg").read_text().splitlines()
    text = "\n".join((examples / line.split()[1]).read_text() if line.startswith("include") else line for line in lines)
    text = text.replace("field baud u16 default=9600", f"field baud u16 default={baud}")
    for old, new in replacements:
        assert old in text, old
        text = text.replace(old, new)
    description = board.directory / "description.cfg"
    description.write_text(f"{text}\n{additions}\n")
    subprocess.run([BUILD / "tools" / "make-config", description, "-o", board.path("/user/device.shx")], check=True)


class MenusTerminal:
    """Rows and columns count from 1."""

    screen_type = pyte.Screen

    def __init__(self, terminal):
        self.terminal = terminal
        self.screen = self.screen_type(80, 24)
        self._emulator = pyte.Stream(self.screen)
        # What the last `expect` left unread.
        self._emulator.feed(terminal.stream.buffer)

    def __str__(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def row(self, number):
        return self.screen.display[number - 1]

    def reversed_text(self, row):
        cells = self.screen.buffer[row - 1]
        return "".join(cells[column].data for column in range(self.screen.columns) if cells[column].reverse)

    def type(self, keys):
        self.terminal.send(keys)
        return self

    def read(self, timeout=0.05):
        """Shows what has arrived. False once the line is closed."""
        try:
            self._emulator.feed(self.terminal.stream.read_nonblocking(65536, timeout))
        except pexpect.TIMEOUT:
            pass
        except pexpect.EOF:
            return False
        return True

    def wait_until(self, condition, what="the condition", timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while not condition():
            assert self.read() and time.monotonic() < deadline, f"{what} did not come. The screen:\n{self}"
        return self

    def wait_for(self, text, row=None, timeout=TIMEOUT):
        """Until the text is on the screen, or in that row."""
        return self.wait_until(lambda: text in (self.row(row) if row else str(self)), repr(text), timeout)

    def wait_for_selection(self, label, timeout=TIMEOUT):
        """Until a menu has been drawn, and that item is the selected one."""
        rows = range(2, 22)
        return self.wait_until(lambda: any(label == self.reversed_text(row) for row in rows), repr(label), timeout)

    def press(self, keys, text, row=None):
        return self.type(keys).wait_for(text, row)

    def wake(self, greeting):
        """Presses Enter until the port answers: it drops what is typed while it starts or ends a session."""
        deadline = time.monotonic() + TIMEOUT
        while greeting not in str(self):
            assert time.monotonic() < deadline, f"{greeting!r} did not come. The screen:\n{self}"
            self.screen.reset()
            self.type(ENTER)
            again = time.monotonic() + 2
            while greeting not in str(self) and time.monotonic() < again:
                self.read()
        return self

    def attempt(self, user, password):
        """Answers the two questions of a serial port's login."""
        self.wait_until(lambda: (self.screen.cursor.y, self.screen.cursor.x) == (17, 39), "the question for the name")
        self.press(user + ENTER, "ENTER PASSWORD:")
        self.wait_until(lambda: self.screen.cursor.y != 17)
        return self.type(password + ENTER)

    def log_in(self, user="admin", password=FIRST_PASSWORD):
        return self.wake("ENTER USER NAME:").attempt(user, password).at_main_menu()

    def at_main_menu(self):
        return self.wait_for("Main Menu").wait_for("3.   APPLICATION MENUS")

    def log_out(self):
        return self.press(ctrl("L"), LOGGED_OFF)


def serial_menus(board, port="COM1"):
    """A terminal on a running board's port, before the login."""
    return MenusTerminal(board.attach(port))


def ssh_menus(ssh, user="admin"):
    """A terminal behind OpenSSH's client, at the main menu."""
    terminal = MenusTerminal(ssh.connect(user, port=ssh.menus_port))
    return terminal.wake("Press any key to continue:").type(" ").at_main_menu()
