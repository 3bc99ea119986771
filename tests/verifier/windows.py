"""A throw-away Windows computer: a Wine prefix with a screen of its own."""

import contextlib
import os
import resource
import shutil
import signal
import subprocess
import tempfile
from pathlib import Path
from typing import NamedTuple

BUILD = Path(os.environ.get("KORVA_BUILD", Path(__file__).resolve().parents[2] / "build")).resolve()
TIMEOUT = 120


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def wine_command():
    """About one start in some thousands fails when Linux has put the heap where Wine needs a fixed page.

    So address randomisation is turned off, where that is allowed.
    """
    fixed = ["setarch", "--addr-no-randomize"]
    allowed = subprocess.run([*fixed, "true"], capture_output=True).returncode == 0
    return [*fixed, "wine"] if allowed else ["wine"]


class Outcome(NamedTuple):
    code: int
    lines: list


class Windows:
    """Runs the built programs. Arguments of type Path are given to them as Windows paths."""

    def __init__(self, prefix, display):
        self.wine = wine_command()
        self.environment = os.environ | {
            "DISPLAY": display,
            "LC_ALL": "C.UTF-8",
            "WINEPREFIX": str(prefix),
            "WINEDEBUG": "-all",
            # No add-on downloads, no entries in the user's menus, and no debugger waiting after a crash.
            "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe,winedbg.exe=",
        }

    def start(self, program, *arguments, **options):
        words = [windows_path(word) if isinstance(word, Path) else word for word in arguments]
        return subprocess.Popen([*self.wine, BUILD / program, *words], env=self.environment, **options)

    def run(self, program, *arguments, **options):
        # Not a pipe: Wine's background processes would inherit it and keep it open.
        with tempfile.TemporaryFile() as output:
            code = self.start(program, *arguments, stdout=output, **options).wait(TIMEOUT)
            output.seek(0)
            return Outcome(code, output.read().decode("utf-16-le").splitlines())

    def parvistel(self, *arguments, **options):
        """Returns the exit code, which must be all that the program says."""
        outcome = self.run("parvistel.exe", *arguments, **options)
        assert outcome.lines == []
        return outcome.code

    def parvistel_as_typed(self, command_line, **options):
        """Gives parvistel.exe the command line exactly as written, where Wine would quote each argument on its own."""
        outcome = self.driver("run-as-typed", BUILD / "parvistel.exe", command_line, **options)
        assert outcome.lines == []
        return outcome.code

    def driver(self, *arguments, **options):
        return self.run("verifier_driver.exe", *arguments, **options)

    def tool(self, *command):
        """Runs a Linux program against this computer's prefix and screen."""
        subprocess.run(command, env=self.environment, check=True, timeout=TIMEOUT)


def disk_full_at(size):
    """Options for run() under which no file can be written beyond `size` bytes."""

    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))

    return {"preexec_fn": limit}


@contextlib.contextmanager
def virtual_screen():
    command = ["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24"]
    with subprocess.Popen(command, stdout=subprocess.PIPE, text=True) as server:
        try:
            yield f":{int(server.stdout.readline())}"
        finally:
            server.terminate()


@contextlib.contextmanager
def fresh_windows(prefix):
    """Installs Windows in the empty directory `prefix`, and removes it afterwards."""
    with virtual_screen() as display:
        windows = Windows(prefix, display)
        windows.tool("wineserver", "-p60")  # Stays up between programs, which then start much faster.
        try:
            windows.tool(*windows.wine, "wineboot", "--init")
            yield windows
        finally:
            windows.tool("wineserver", "--kill")
            windows.tool("wineserver", "--wait")
            shutil.rmtree(prefix)
