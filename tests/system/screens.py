"""A controller with the sample application and the test yard (yard/yard.cpp), and the ways to its screens."""

import pyte
from board import BUILD
from menus_terminal import ENTER, ESCAPE, SAMPLE_APPLICATION, MenusTerminal, configure, ctrl

YARD = BUILD / "tests" / "test_yard.out"
PASSWORD = "confirm" + ENTER
COLUMNS, DESCRIPTIONS, PERCENT = range(3)

# The keys from the main menu, and the title.
SCREENS = {
    "inputs": ("11", "Digital Input Display"),
    "outputs": ("12", "Digital Output Display"),
    "analogs": ("13", "Analog Input Display"),
    "set points": ("14", "Analog Output Display"),
    "counters": ("15", "Transition Counter Display"),
    "soe": ("16", "SOE Buffer Display"),
    "cos": ("17", "COS Buffer Display"),
    "status": ("18", "System Status Display"),
    "objects": ("19", "Complex Object Display"),
    "generic": ("1A", "GENERIC DATA DISPLAY"),
    "devices": ("22", "Device Status Display"),
    "logger": ("24", "Logger Buffer Display"),
    "user log": ("25", "User Log Display"),
    "sync": ("26" + PASSWORD, "Database Sync Display"),
    "switch-over": ("27" + PASSWORD, "CCU Switch-Over Display"),
    "link": ("28", "Secondary Comm Status Display"),
}

LINK_STATISTICS = "table PONGSTAT\nfield counts u32[3]\nrecord 11,22,33"


def power_on(ssh, *replacements, mode=DESCRIPTIONS, yard_outputs=2, additions=""):
    """With the menus on COM1 and COM2."""
    configure(
        ssh.board,
        ("record 6 4 2 4 2 2 1 3", f"record 6 4 2 4 2 2 1 3\nrecord 194 {yard_outputs} 30 2 0 0 2 5"),
        ("display_mode u16 at=288 default=1", f"display_mode u16 at=288 default={mode}"),
        ("record port=36", 'record port=2 task="VLX3"\nrecord port=36'),
        *replacements,
        additions=f"{LINK_STATISTICS}\n{additions}",
    )
    return ssh.power_on("--module", SAMPLE_APPLICATION, "--module", YARD)


class BlinkingScreen(pyte.Screen):
    """Debian's pyte knows no blinking, so this one keeps it as italics, which the menus do not use."""

    def select_graphic_rendition(self, *attributes):
        super().select_graphic_rendition(*(3 if each == 5 else each for each in attributes))


class Engineer(MenusTerminal):
    screen_type = BlinkingScreen

    def open(self, screen):
        """From any screen."""
        keys, title = SCREENS[screen]
        self.type(ctrl("T")).at_main_menu()
        return self.press(keys, title, row=1)

    def words(self, row):
        return " ".join(self.row(row).split())

    def lines(self):
        return [self.words(row) for row in range(1, 25)]

    def sees(self, *texts):
        """Until each text is within a line, whatever the number of blanks between its words."""
        return self.wait_until(lambda: all(any(text in line for line in self.lines()) for text in texts), repr(texts))

    def sees_line(self, row, text):
        return self.wait_until(lambda: self.words(row) == text, f"{text!r} in row {row}")

    def sees_change(self, row):
        """Until a row that has been drawn changes by itself."""
        self.wait_until(lambda: len(self.words(row).split()) > 2)
        for _ in range(2):
            before = self.row(row)
            self.wait_until(lambda before=before: self.row(row) != before, f"a change of row {row}")
        return self

    def selected(self):
        """The number to the left of the value that a list's cursor is on."""
        for row in range(3, 22):
            marked = [column for column in range(80) if self.screen.buffer[row - 1][column].reverse]
            if marked and self.row(row)[: marked[0]].split()[-1:]:
                numbers = [word for word in self.row(row)[: marked[0]].split() if word.isdigit()]
                if numbers:
                    return int(numbers[-1])
        return None

    def selects(self, keys, number):
        return self.type(keys).wait_until(lambda: self.selected() == number, f"the cursor on {number}")

    def blinking(self):
        rows = (self.screen.buffer[row] for row in range(1, 21))
        return "".join(cell.data if cell.italics else " " for row in rows for _, cell in sorted(row.items())).split()

    def back(self, title):
        return self.press(ESCAPE, title, row=1)


def engineer(ssh, port="COM1", user="admin"):
    return Engineer(ssh.board.attach(port)).log_in(user)


def go_to(number):
    return f"{ctrl('G')}{number}{ENTER}"
