"""The installer, from delivery to the new firmware."""

import os
import subprocess

import pytest
from board import APPLICATION, BUILD, INSTALLER, KERNEL, PROMPT, REPOSITORY, Board, with_trailer
from releases import SAMPLE_CONFIGURATION, SAMPLE_RELEASE, assert_installed, booting_bank, files_below, make_installer

LZ4_FRAME = bytes.fromhex("04224d186470b9")


def install(board):
    run = board.run_to_end()
    assert run.returncode == 0 and "The controller would now start" in run.stdout, run.stdout
    assert "ERROR" not in run.stdout, run.stdout
    return run.stdout


def test_a_release_installs_and_a_second_delivery_finds_little_to_do(board):
    board.put("/user/device.shx", SAMPLE_CONFIGURATION)
    output = install(board)
    assert "Processing manifest(parameter 0)" in output
    assert "Booting /tffs0/primary (BSP 1.8/0, boot ROM 1.5/1)" in output
    assert_installed(board)

    output = install(board.deliver())
    assert output.count("Update NOT required") == 5
    assert "Erasing" not in output
    assert_installed(board)


@pytest.mark.parametrize(
    "name, harm", [("vxWorks", "damaged"), ("vxWorks", "stale"), ("appl.out", "damaged"), ("appl.out", "stale")]
)
def test_a_second_delivery_mends_a_bad_secondary_copy_and_leaves_the_primary_kernel(board, name, harm):
    install(board)
    primary_kernel = board.path("/tffs0/primary/vxWorks")
    before = os.stat(primary_kernel)
    secondary = board.path(f"/tffs0/secondary/{name}")
    if harm == "damaged":
        content = bytearray(secondary.read_bytes())
        content[len(content) // 2] ^= 0xFF
        secondary.write_bytes(content)
    else:
        secondary.write_bytes(with_trailer(b"an older release", KERNEL if name == "vxWorks" else APPLICATION))

    output = install(board.deliver())
    assert f"Writing to file '/tffs0/secondary/{name}'" in output
    assert "Writing to file '/tffs0/primary/vxWorks'" not in output
    after = os.stat(primary_kernel)
    assert (after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns)
    assert_installed(board)


def test_beside_a_damaged_primary_kernel_the_installer_runs_from_the_secondary_bank(make_board):
    board = make_board()
    kernel = board.path("/tffs0/primary/vxWorks")
    content = bytearray(kernel.read_bytes())
    content[len(content) // 2] ^= 0xFF
    kernel.write_bytes(content)
    assert booting_bank(board.deliver()) == "/tffs0/secondary"
    assert "Booting /tffs0/secondary" in board.run_to_end().stdout

    # The copy in the primary bank is of no use, and takes room that the update needs.
    board.path("/tffs0/primary/appl.out").replace(board.path("/tffs0/secondary/appl.out"))
    install(board)
    assert_installed(board)


def test_an_old_controller_takes_two_phases_and_keeps_its_users_and_keys(make_board):
    donor = make_board().deliver()
    donor.put("/user/device.shx", SAMPLE_CONFIGURATION)
    install(donor)
    # A hash that the reset password does not give shows whether it was carried over.
    name, hashed, rest = donor.path("/user/Q935SHAD").read_bytes().split(b":", 2)
    passwords = b":".join([name, b"Changed" + hashed[7:], rest])

    board = make_board("--bsp-rev", "1.3/3").deliver()
    security = {"Q935SHAD": passwords, "pkey_db/default_rsa": b"rsa key", "pkey_db/default_dsa": b"dsa key"}
    for name, content in security.items():
        board.put(f"/tffs0/{name}", content)
    board.put("/tffs0/device.shx", SAMPLE_CONFIGURATION)

    first, second = install(board).split("AutoExtract KFW0001_180 continue:")
    assert "(parameter 9)" in first and "appl.out" not in first
    assert "(parameter 2)" in second and "Processing SHX file '/tffs0/device.shx'" in second
    assert_installed(board)
    assert security.items() <= files_below(board.path("/user")).items()
    assert not board.path("/tffs0/Q935SHAD").exists()


@pytest.mark.parametrize("card", ["fitted", "missing"])
def test_a_kernel_of_revision_1_10_counts_as_later_than_1_5_when_it_runs(tmp_path, make_board, card):
    (tmp_path / "vxWorks").write_bytes(with_trailer(b"KORVA BSP 1.10/0\n", KERNEL))
    packed = make_installer(SAMPLE_RELEASE, tmp_path / "installer.out", kernel=tmp_path / "vxWorks")
    assert packed.returncode == 0, packed.stderr
    board = make_board(*([] if card == "fitted" else ["--no-pmc"])).deliver(tmp_path / "installer.out")
    assert "(BSP 1.10/0, boot ROM 1.5/1)" in install(board)

    # The kernel that now runs knows the expansion card, so its FPGA is looked at now, and nothing is kept for later.
    output = install(board.deliver(tmp_path / "installer.out"))
    assert "(BSP 1.10/0, boot ROM 1.5/1)" in output
    assert "Cannot install now" not in output and "MAY NOT" not in output, output
    pmc_item = output[output.index(") pmcfpga:") :].split("\n\n")[0]
    assert pmc_item.endswith("  Update NOT required"), pmc_item
    assert [path.name for path in board.path("/tffs0").glob("PMC*")] == []


def test_a_lost_password_file_comes_back_from_configuration_memory(board):
    board.put("/user/device.shx", SAMPLE_CONFIGURATION)
    install(board)
    passwords = board.path("/user/Q935SHAD").read_bytes()
    board.path("/user/Q935SHAD").unlink()
    assert "Restoring security files to /user..." in install(board.deliver())
    assert board.path("/user/Q935SHAD").read_bytes() == passwords


@pytest.mark.parametrize("revision", ["1.6/2", "1.3/3"])
def test_ctrl_e_gives_a_shell_that_comes_back_and_changes_no_file(make_board, revision):
    board = make_board("--bsp-rev", revision).deliver()
    before = files_below(board.path("/tffs0"))
    console = board.shell()
    assert "AutoExtraction stopped - entering KORV Shell" in console.greeting
    console.send_line("exit")
    console.enter_shell()
    assert "Read/Write" in console.command("ac").output
    console.power_off()
    assert files_below(board.path("/tffs0")) == before


@pytest.mark.parametrize("frame", range(3))
def test_a_corrupt_frame_gives_its_error_and_the_shell_with_the_old_firmware(make_board, frame):
    pieces = INSTALLER.read_bytes()[:-62].split(LZ4_FRAME)
    assert len(pieces) == 4
    pieces[1 + frame] = pieces[1 + frame][:100] + b"damage" + pieces[1 + frame][106:]
    board = make_board().deliver(with_trailer(LZ4_FRAME.join(pieces), APPLICATION))
    before = files_below(board.path("/tffs0"))

    output = board.run().enter_shell()
    assert "Decompression error: ERROR_" in output and "[1 error encountered]" in output
    assert files_below(board.path("/tffs0")) == before


def test_a_failing_flash_chip_gives_the_shell_instead_of_a_reboot(board):
    output = board.run("--set", "flash.program_fails=yes").enter_shell()
    assert "ERROR: Error occured processing HSP file (/ram/hsp.tar) status:$209" in output
    assert "Rebooting" not in output


def test_the_kernel_has_an_interrupted_journal_finished_before_the_module_starts(board):
    board.path("/tffs0/primary").rename(board.path("/user/primary"))
    board.path("/tffs0/secondary").rename(board.path("/user/secondary"))
    board.put("/user/ChangeLog.txt", b"Operations:2=USER;4=TFFS0,HRFS;2=TFFS0;\n0: (2) Move:End\n1: (4) Ref")
    assert "Resuming at Phase #2" in board.shell().greeting
    assert booting_bank(board) == "/tffs0/primary"
    assert sorted(files_below(board.path("/user"))) == ["location.cfg"]


def run_script(directory, *arguments, keys=""):
    environment = os.environ | {"KORVA_BUILD": str(BUILD), "KORVA_BOARD": str(directory)}
    command = [REPOSITORY / "run.sh", *arguments]
    done = subprocess.run(command, env=environment, input=keys, capture_output=True, encoding="latin-1", timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def test_run_sh_installs_and_gives_the_shell_and_the_menus_without_a_terminal(tmp_path):
    assert "What to try next" in run_script(tmp_path / "board")
    assert_installed(Board(tmp_path / "board"))
    output = run_script(tmp_path / "board", "shell", keys="ac\n")
    assert "Read/Write" in output and output.endswith(PROMPT + "\n")
    assert "ENTER USER NAME" in run_script(tmp_path / "board", "menus", keys="\r")
