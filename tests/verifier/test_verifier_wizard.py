"""The wizard on a virtual screen, worked from the keyboard."""

import time

import pytest

from containers import metadata_naming
from windows import TIMEOUT, windows_path

PAGE = [
    "Parvistel Wizard",
    "Description",
    "This wizard will walk you through the process of verifying the integrity of an assembly "
    "(and optionally extracting its contents)",
    "  Select folder to which contents should be extracted  ",
    " Select Assembly or Container ",
    "&Verify",
    "E&xtract",
    "&Back",
    "&Finish",
]


class Wizard:
    def __init__(self, windows, process):
        self.windows = windows
        self.process = process
        self.wait_for(PAGE)
        self.rest_pointer_on_header()

    def rest_pointer_on_header(self):
        """Keys go to the window under the pointer. A drop-down list that opens under it selects the item the pointer
        rests on, whatever the arrow keys chose; the header is inside the window and above every list."""
        self.windows.tool("xdotool", "search", "--name", f"^{PAGE[0]}$", "mousemove", "--window", "%1", "320", "32")

    def wait_for(self, captions):
        """Waits until the window in front shows all of the captions."""
        deadline = time.monotonic() + TIMEOUT / 4
        while not set(captions) <= set(shown := self.windows.driver("read-window").lines):
            assert time.monotonic() < deadline, f"wanted {captions}, found {shown}"

    def press(self, *keys):
        self.windows.tool("xdotool", "key", *keys)

    def type(self, text):
        self.windows.tool("xdotool", "type", "--delay", "1", text)

    def expect_dialog(self, key, caption, text):
        self.press(key)
        self.wait_for([caption, text, "OK"])
        self.press("Return")
        self.wait_for(PAGE)

    def finish(self):
        self.press("alt+f")
        return self.process.wait(TIMEOUT)


@pytest.fixture
def wizard(windows, tmp_path):
    """Starts in tmp_path, with the cursor in the field of the target folder."""
    with windows.start("parvistel.exe", cwd=tmp_path) as process:
        try:
            yield Wizard(windows, process)
        finally:
            process.kill()


def test_nothing_selected(wizard):
    text = "Please select an assembly or container to be verified."
    wizard.expect_dialog("alt+v", "Warning", text)
    wizard.expect_dialog("alt+x", "Error", text)
    assert wizard.finish() == 0


def test_container_is_picked_verified_and_extracted(wizard, workshop, container, firmware, tmp_path):
    (tmp_path / "release").mkdir()
    container.rename(tmp_path / "release" / "firmware.sfc")
    (tmp_path / "release" / "a note that the mask hides.txt").touch()
    folder = workshop.new_folder()

    wizard.type(windows_path(folder))
    wizard.press("Tab", "F4", "Down", "Return", "Down", "Return")
    wizard.wait_for([*PAGE, windows_path(tmp_path / "release" / "firmware.sfc")])
    wizard.expect_dialog(
        "alt+v", "Information", "The selected container or assembly is valid and signed by Tarvex Canada."
    )
    wizard.expect_dialog("alt+x", "Information", f"firmware.bin extracted to {windows_path(folder)} successfully.")
    assert (folder / firmware.name).read_bytes() == firmware.read_bytes()
    assert wizard.finish() == 0


def test_exit_code_is_that_of_the_last_operation(wizard, container, tmp_path):
    container.rename(tmp_path / "firmware.exe")
    wizard.press("Tab", "F4", "Down", "Return")
    wizard.expect_dialog("alt+x", "Warning", "The selected target folder does not exist.")
    assert wizard.finish() == 4


def test_damaged_metadata_is_reported(wizard, workshop, unsigned, tmp_path):
    workshop.sign(workshop.set_metadata(unsigned, metadata_naming("a")[:-1])).rename(tmp_path / "firmware.exe")
    wizard.type(windows_path(tmp_path))
    wizard.press("Tab", "F4", "Down", "Return")
    wizard.expect_dialog("alt+x", "Error", "The container's metadata is incomplete.")
    assert wizard.finish() == 7
