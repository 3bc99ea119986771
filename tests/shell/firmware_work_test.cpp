#include "foundation/executive/process.h"
#include "installer/package_process.h"
#include "tests/shell/script.h"
#include "tests/support/board.h"
#include "tests/support/kernel.h"

namespace korva::test {
namespace {

Pid packageStep = Pid::none;

/// Holds the installer's package step at its start, as a step that takes hours would.
void holdPackageStep(void* /*argument*/)
{
    while (ident_p("AEHT", &packageStep) != p2vStatus::ok)
        os::taskDelay(1);
    suspend_p(packageStep);
}

/// As `sp` leaves it, which the commands that need a quiet system ask for.
constexpr char kStillInstalling[] = "ERROR: The installer's processing of the HSP file (AEHT) is suspended - nothing "
                                    "done. Resume it with 'rp AEHT'";

TEST(FirmwareWork, NothingChangesTheFirmwareBesideAPackageStepThatOutlastedTheInstaller)
{
    const Board board;
    loadConfiguration();
    os::taskSpawn("tHold", 10, 0x4000, holdPackageStep);
    EXPECT_FALSE(runPackageProcess("/ram/hsp.tar", 180));
    ASSERT_TRUE(packageProcessRunning());

    // The boot flash, the banks, the packages, and a restart in the middle of it all.
    expectDialogue({
        {"bbaud 9600", HasSubstr(kStillInstalling), 28},
        {"bbaud", HasSubstr(kStillInstalling), 28},
        {"md5 /s", HasSubstr(kStillInstalling), 28},
        {"commit /y", HasSubstr(kStillInstalling), 28},
        {"ch", HasSubstr(kStillInstalling), 28},
        {"ch /undo", HasSubstr(kStillInstalling), 28},
        {"boot", HasSubstr(kStillInstalling), 28},
        // It would replace the files that the step has yet to program.
        {"rz", HasSubstr(kStillInstalling), 28},
    });

    expectDialogue({{"rp AEHT", ""}});
    EXPECT_TRUE(eventually([] { return !packageProcessRunning(); }));
    expectDialogue({{"bbaud 9600", HasSubstr("No errors")}});
}

} // namespace
} // namespace korva::test
