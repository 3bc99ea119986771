#include "shell/commands/firmware/firmware_work.h"

#include "foundation/executive/process.h"
#include "installer/package_process.h"
#include "monitor/ring_header.h"
#include "monitor/security/stored_table.h"
#include "monitor/security/user_log.h"
#include "os/io.h"
#include "shell/commands/handlers.h"
#include "tests/shell/script.h"
#include "tests/support/board.h"
#include "tests/support/console.h"
#include "tests/support/firmware.h"
#include "tests/support/kernel.h"
#include "tests/support/terminal.h"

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

/// As `holdPackageStep`, after trying to take the firmware while the step is under way.
void holdPackageStepAfterTryingIt(void* refused)
{
    while (ident_p("AEHT", &packageStep) != p2vStatus::ok)
        os::taskDelay(1);
    *static_cast<bool*>(refused) = !FirmwareWork().admitted();
    suspend_p(packageStep);
}

/// One record, so that the user log can be exported.
void seedUserLog()
{
    struct {
        vr_ring_header header{1, 1, 0, 0};
        char gap[4]{};
        UserEventRecord entry{.type = UserEventType::VRLGIN, .date{2024, 3, 9}};
    } ring;
    ASSERT_EQ(storeTable(kUserEventTable, sizeof ring, {reinterpret_cast<const char*>(&ring), sizeof ring}), DB_OK);
}

/// As `sp` leaves it, which the commands that need a quiet system ask for.
constexpr char kStillInstalling[] = "ERROR: The installer's processing of the HSP file (AEHT) is suspended - nothing "
                                    "done. Resume it with 'rp AEHT'";

TEST(FirmwareWork, NothingChangesTheFirmwareBesideAPackageStepThatOutlastedTheInstaller)
{
    const Board board;
    loadConfiguration();
    putFile("/user/view.tar", packageOf({{"eri.img", "not the step's"}, {"manifest", "eri=eri.img, v=2\n"}}));
    os::taskSpawn("tHold", 10, 0x4000, holdPackageStep);
    EXPECT_FALSE(runPackageProcess("/ram/hsp.tar", 180));
    ASSERT_TRUE(packageProcessRunning());

    // The boot flash, the banks and the packages; a restart asks first.
    expectDialogue({
        {"bbaud 9600", HasSubstr(kStillInstalling), 28},
        {"bbaud", HasSubstr(kStillInstalling), 28},
        {"md5 /s", HasSubstr(kStillInstalling), 28},
        {"commit /y", HasSubstr(kStillInstalling), 28},
        {"ch", HasSubstr(kStillInstalling), 28},
        {"ch /undo", HasSubstr(kStillInstalling), 28},
        // They would replace the files that the step has yet to program, under any name.
        {"rz", HasSubstr(kStillInstalling), 28},
        {"dc /ram/eri.bin", HasSubstr(kStillInstalling), 28},
        {"bkucfg /ram/eri.img", HasSubstr(kStillInstalling), 28},
        // A look at a package unpacks the members in front of its manifest.
        {"ch /v /user/view.tar", HasSubstr(kStillInstalling), 28},
    });
    seedUserLog();
    expectDialogue(AccessLevel::readOnly, {{"ul /c /ram/eri.img", HasSubstr(kStillInstalling), 28}});
    EXPECT_EQ(filesBelow("/ram"), (std::map<std::string, std::string>{}));

    expectDialogue({{"rp AEHT", ""}});
    EXPECT_TRUE(eventually([] { return !packageProcessRunning(); }));
    expectDialogue({{"bbaud 9600", HasSubstr("No errors")}});
}

TEST(FirmwareWork, ARestartBesideAHungPackageStepTakesAConfirmation)
{
    const Board board;
    loadConfiguration();
    bool refusedWhileRunning = false;
    os::taskSpawn("tHold", 10, 0x4000, holdPackageStepAfterTryingIt, &refusedWhileRunning);
    EXPECT_FALSE(runPackageProcess("/ram/hsp.tar", 180));
    EXPECT_TRUE(refusedWhileRunning);
    EXPECT_THAT(takeConsoleOutput(),
                HasSubstr("ERROR: The installer is still processing the HSP file - nothing done. Try again when it "
                          "has finished. Should it hang, 'boot' restarts the controller once you confirm."));

    ShellSession session;
    const auto answerBoot = [&](std::string_view answer) {
        session.start("boot");
        EXPECT_THAT(session.terminal().expect("<yes,no>:"),
                    HasSubstr("may leave the boot flash region or the PMC FPGA that it is programming half-written, "
                              "and the controller unable to start.\r\nRestart anyway? <yes,no>:"));
        session.terminal().type(answer);
        return session.finish();
    };
    {
        const Reply ahead = session.run("boot", "no\r");
        EXPECT_EQ(ahead.value, 28) << ahead.output;
    }
    for (const char* answer : {"no\r", "\r", "y\r"}) {
        const Reply refused = answerBoot(answer);
        EXPECT_THAT(refused.output, StartsWith(std::string("\n") + kStillInstalling)) << answer;
        EXPECT_EQ(refused.value, 28) << answer;
    }

    // A restart does not come back to the session, so the command is typed into a task of its own.
    Peer keys = Peer::remote();
    keys.type("yes\n");
    EXPECT_TRUE(reboots([&] {
        os::ioTaskStdSet(os::TaskId::none, os::kStdIn, keys.fd());
        os::ioTaskStdSet(os::TaskId::none, os::kStdOut, keys.fd());
        static constexpr const char* kLine[] = {"boot"};
        bootCommandFunc(kLine);
    }));
    EXPECT_THAT(keys.take(), HasSubstr("Restart anyway? <yes,no>:"));
}

TEST(FirmwareWork, APackageStepThatWasDeletedHoldsNothing)
{
    const Board board;
    loadConfiguration();
    os::taskSpawn("tHold", 10, 0x4000, holdPackageStep);
    EXPECT_FALSE(runPackageProcess("/ram/hsp.tar", 180));
    ASSERT_EQ(delete_p(packageStep), p2vStatus::ok);
    // Whatever later takes its record.
    Pid next = Pid::none;
    ASSERT_EQ(spawn_p(p2vName("AEHT"), 0, 90, stackWord(0x1000, 0x1000), nullptr, &next), p2vStatus::ok);
    EXPECT_FALSE(packageProcessRunning());
    expectDialogue({{"bbaud 9600", HasSubstr("No errors")}});
}

} // namespace
} // namespace korva::test
