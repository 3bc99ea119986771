#include "foundation/config/startup.h"
#include "foundation/executive/process.h"
#include "foundation/serial/sio.h"
#include "foundation/upcalls.h"
#include "installer/auto_extract.h"
#include "installer/baud_sync.h"
#include "installer/key_prompt.h"
#include "installer/restore.h"
#include "korva8360/baud_table.h"
#include "korva8360/customer_location.h"
#include "os/tty.h"
#include "tests/installer/payload.h"
#include "tests/support/configuration.h"
#include "tests/support/console.h"
#include "tests/support/kernel.h"
#include "tests/support/terminal.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

struct Update : ::testing::Test {
    Board board;

    Update()
    {
        loadConfiguration("table OLD\n field x u8\n record 1");
        sio_init();
        p2vLibInit();
        putBank("/tffs0/primary", "old");
        putBank("/tffs0/secondary", "old");
        carryRelease();
    }

    static std::string configurationFile()
    {
        return make_config::toSRecords(configurationImage("table NEW\n field x u8\n record 2"));
    }
};

TEST(Releases, SomeChangesNeedTheNewKernelFirst)
{
    const std::tuple<const char*, int, bool> cases[] = {
        {"1.3/3", 180, true},  {"1.4/0", 180, true},  {"1.5/0", 180, false}, {"1.6/2", 180, false},
        {"1.7/0", 180, false}, {"1.3/3", 140, true},  {"1.4/0", 140, false}, {"9.9/9", 161, true},
        {"1.7/0", 170, false}, {"1.7/0", 133, false}, {"1.6/2", 140, false}, {"01.4/00", 180, true},
    };
    for (const auto& [revision, target, expected] : cases)
        EXPECT_EQ(needsTwoPhases({releaseOf(revision), target}), expected) << revision << " to " << target;
}

TEST_F(Update, TheBootMonitorsRateIsPreparedForTheTarget)
{
    const Peer console(0);
    const struct {
        int running, target, console, monitor;
        int expected;
        RunEnd end;
    } cases[] = {
        {162, 180, 9600, 9600, 9600, RunEnd::finished},    {162, 180, 38400, 9600, 38400, RunEnd::rebooted},
        {140, 133, 19200, 19200, 9600, RunEnd::rebooted},  {140, 133, 9600, 9600, 9600, RunEnd::finished},
        {162, 132, 9600, 9600, 19200, RunEnd::rebooted},   {133, 180, 38400, 38400, 9600, RunEnd::finished},
        {133, 135, 38400, 38400, 38400, RunEnd::finished}, {133, 120, 9600, 9600, 19200, RunEnd::finished},
        {120, 180, 9600, 9600, 19200, RunEnd::finished},   {120, 133, 19200, 19200, 9600, RunEnd::finished},
        {120, 131, 38400, 38400, 38400, RunEnd::finished}, {135, 120, 38400, 38400, 38400, RunEnd::finished},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::to_string(each.running) + " to " + std::to_string(each.target));
        ASSERT_EQ(os::ioctl(os::consoleFd(), os::kFioBaudRate, each.console), os::kOk);
        aeSetBraxBaudRate(each.monitor);
        EXPECT_EQ(Board::run([&] { EXPECT_EQ(syncBaudRate(each.target, each.running), 0); }), each.end);
        int rate = 0;
        aeGetBraxBaudRate(&rate);
        EXPECT_EQ(rate, each.expected);
    }
    host::overrideSetting("flash.program_fails", "yes");
    setBspRevision("1.6/2");
    os::ioctl(os::consoleFd(), os::kFioBaudRate, 9600);
    EXPECT_EQ(korvaAutoExtract(), -1);
}

TEST(KeyPrompt, TakesAListedKeyUnlessAnotherFollowsInItsSecond)
{
    Peer console(0);
    os::ioctl(os::kStdIn, os::kFioSetOptions, os::kOptTerminal);
    constexpr std::uint8_t kKeys[] = {0x05, kEndOfKeys};
    for (const auto& [typed, key, seconds] : {std::tuple{"", 0, 3U}, {"x\x05", 0x05, 2U}, {"\x05x", 0, 3U}}) {
        console.typeAfter(1500, typed);
        EXPECT_EQ(ticksTakenBy([&, key = key] { EXPECT_EQ(promptForKeys("Stop?", 3, kKeys), key); }) / 1000, seconds);
        console.expect("Stop? 3\r 2\r");
        EXPECT_EQ(os::ioctl(os::kStdIn, os::kFioGetOptions), os::kOptTerminal);
    }
}

TEST_F(Update, TheOldReleasesCodeLastsUntilItHasBeenUsed)
{
    putFile("/tffs0/device.shx", configurationFile());
    setBspRevision("1.3/3");
    EXPECT_EQ(Board::run(korvaAutoExtract), RunEnd::rebooted);
    EXPECT_EQ(fileContent("/tffs0/RunVersion.flg"), "\x85\0\0\0"s);
    EXPECT_EQ(fileContent("/tffs0/ParseParameter.flg"), "Yes\n\0"s);
    EXPECT_EQ(bootedFirmware(), "kernel new, application old");

    setBspRevision("1.8/0");
    Board::run([] {
        Peer console(0);
        console.typeAfter(500, "\x05");
        EXPECT_EQ(korvaAutoExtract(), 0);
        console.expect("AutoExtract KFW0001_180 continue:");
    });
    EXPECT_TRUE(reboots(korvaAutoExtract));
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("Processing SHX file '/tffs0/device.shx'\n"));
    EXPECT_FALSE(fileContent("/tffs0/RunVersion.flg"));
}

TEST_F(Update, AFailedFirstPhaseDoesNotAskForASecond)
{
    setBspRevision("1.4/0");
    host::overrideSetting("tffs0.full_from", "4");
    EXPECT_EQ(korvaAutoExtract(), -1);
    EXPECT_FALSE(fileContent("/tffs0/ParseParameter.flg"));
}

TEST_F(Update, AFailedPackageReturnsInsteadOfRebooting)
{
    carryRelease(packageOf({{"manifest", "bootrom=missing, version=2\n"}}));
    EXPECT_EQ(korvaAutoExtract(), -1);
    EXPECT_THAT(takeConsoleOutput(),
                HasSubstr("ERROR: Error occured processing HSP file (/ram/hsp.tar) status:$209\n"));
}

TEST_F(Update, APackageStepThatHangsIsGivenUpAfterHalfAnHour)
{
    const auto stall = [](void*) {
        Pid pid = Pid::none;
        while (ident_p("AEHT", &pid) != p2vStatus::ok)
            os::taskDelay(1);
        suspend_p(pid);
    };
    carryRelease(packageOf({{"manifest", "bootrom=rom, version=2\n"}, {"rom", bootromImage("2")}}));
    os::taskSpawn("tStall", 10, 0x4000, stall);
    EXPECT_EQ(ticksTakenBy([] { EXPECT_EQ(korvaAutoExtract(), -1); }) / 60'000, 30U);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("WARNING: HSP processing time limit exceeded: 30m\n"
                                               "WARNING: HSP processing goes on: DO NOT POWER OFF"));
}

TEST_F(Update, TheCardAloneAsksForAPowerCycleAtOnce)
{
    fitExpansionCard();
    carryRelease(packageOf({{"manifest", "pmcfpga=fpga, version=2.8\n"}, {"fpga", "KORVA PMC FPGA 2.8\n"}}));
    const os::TaskId installer = os::taskSpawn("tInstall", 100, 0x8000, [](void*) { korvaAutoExtract(); });
    EXPECT_TRUE(eventually([&] { return os::taskIsSuspended(installer); }, 10'000));
    const std::string output = takeConsoleOutput();
    EXPECT_THAT(output, HasSubstr("Configuration File '/user/device.shx' does not exist,\n"
                                  "Please login to install VER.180 configuration later!!!\n"));
    EXPECT_THAT(output, HasSubstr("KFW0001_180 complete:\n\nPlease  cycle the power and then do a serial download\n"));
}

TEST_F(Update, SecurityFilesEndWhereTheTargetLooksForThem)
{
    const struct {
        ReleaseChange change;
        const char* location;
        const char* onTffs0;
        const char* onUser;
        const char* expectedPath;
        const char* expected;
    } cases[] = {
        {{162, 180}, "/user", "stale", "current", "/user/Q935SHAD", "current"},
        {{162, 180}, "/tffs0", "current", nullptr, "/user/Q935SHAD", "current"},
        {{140, 180}, "/tffs0", "current", "stale", "/user/Q935SHAD", "current"},
        {{133, 180}, "/user", nullptr, "moved", "/user/Q935SHAD", "moved"},
        {{132, 133}, "/tffs0", "current", nullptr, "/tffs0/Q935SHAD", "current"},
    };
    board.saveVolumes("start");
    for (const auto& [change, location, onTffs0, onUser, expectedPath, expected] : cases) {
        board.restoreVolumes("start");
        ASSERT_TRUE(setCustomerLocation(location));
        for (const auto& [path, content] : {std::pair{"/tffs0/Q935SHAD", onTffs0}, {"/user/Q935SHAD", onUser}}) {
            if (content)
                putFile(path, content);
        }
        EXPECT_TRUE(restoreSecurityFiles(change));
        EXPECT_EQ(customerPath("Q935SHAD"), expectedPath) << change.running;
        EXPECT_EQ(fileContent(expectedPath), expected) << change.running;
    }
}

TEST_F(Update, GoingBackReturnsTheConfigurationToTffs0)
{
    setBspRevision("1.6/2");
    ASSERT_TRUE(setCustomerLocation(korvaUserVolumeName));
    putFile("/user/device.shx", configurationFile());
    EXPECT_TRUE(reboots([] { installRelease(140); }));
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("\nMoving security files to /tffs0...\n"));
    EXPECT_EQ(fileContent("/tffs0/device.shx"), configurationFile());
    EXPECT_STREQ(customerLocation(), "/tffs0");
    EXPECT_NE(korvaTableFind("NEW"), nullptr);
}

TEST_F(Update, ABadConfigurationFileChangesNothing)
{
    std::string damaged = configurationFile();
    damaged[damaged.size() / 2] = 'x';
    for (const std::string& content : {damaged, configurationFile().substr(configurationFile().find('\n') + 1), ""s}) {
        putFile("/ram/device.shx", content);
        EXPECT_EQ(aeSC("/ram/device.shx"), 521);
        EXPECT_NE(korvaTableFind("OLD"), nullptr);
    }
    std::filesystem::resize_file(hostPath("/ram/device.shx"), 0x2FD0001);
    EXPECT_EQ(aeSC("/ram/device.shx"), -1);
    EXPECT_EQ(aeSC("/ram/none"), -1);

    putFile("/ram/device.shx", configurationFile());
    EXPECT_EQ(aeSC("/ram/device.shx"), 0);
    EXPECT_EQ(korvaTableFind("OLD"), nullptr);
    EXPECT_NE(korvaTableFind("NEW"), nullptr);
}

TEST(TableFind, SearchesTheGlobalTreeAndTheFirstPartitionsOnly)
{
    loadConfiguration("partitions 2\n table FIRST\n field x u8\n partition 1\n table SECOND\n field x u8\n"
                      "global\n table EVERYONE\n field x u8");
    EXPECT_NE(korvaTableFind("EVERYONE"), nullptr);
    EXPECT_NE(korvaTableFind("FIRST"), nullptr);
    EXPECT_EQ(korvaTableFind("SECOND"), nullptr);
}

} // namespace
} // namespace korva::test
