/*
 * Runs operation lists through the recovery journal and checks that, wherever a run is
 * interrupted, the current firmware still boots and the customer files are whole on the volume
 * that location.cfg marks. The fixture fills /tffs0 and saves it as "start". The sweeps repeat a
 * list from that state, stopping it one change later each time by a power cut or a full volume,
 * and then let korvaTestUserVolume finish what the journal records. Other tests write journals by
 * hand, check how a list is parsed, or move files without a journal.
 */
#include "installer/customer_files.h"
#include "installer/firmware_files.h"
#include "installer/journal.h"
#include "installer/journal_format.h"
#include "korva8360/customer_location.h"
#include "tests/support/console.h"
#include "tests/support/firmware.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Files = std::map<std::string, std::string>;

// Customer files (1) and firmware (2) go to /user, /tffs0 is erased (3) and formatted (4), and
// only the firmware comes back.
constexpr char kToHrfs[] = "1=USER;2=USER;3=TFFS0;4=TFFS0,HRFS;2=TFFS0;";
// The last item brings the customer files back too, so this list ends with everything on /tffs0.
constexpr char kToDosAndBack[] = "1=USER;2=USER;4=TFFS0,DOS;2=TFFS0;1=TFFS0;";
constexpr char kCurrentFirmware[] = "kernel current, application current";

const Files kCustomerFiles = {{"Q935SHAD", "passwords"},
                              {"device.shx", "records"},
                              {"pkey_db/default_dsa", "dsa key"},
                              {"pkey_db/default_rsa", "rsa key"}};

struct Journal : ::testing::Test {
    Board board;
    Files firmware;

    Journal()
    {
        putBank("/tffs0/primary", "current");
        putBank("/tffs0/secondary", "previous");
        putFile("/tffs0/HSP_Primary/hsp.tar", "package");
        // Taken before the customer files are written, so that it holds the two banks and the
        // package alone.
        firmware = filesBelow("/tffs0");
        for (const auto& [name, content] : kCustomerFiles)
            putFile("/tffs0/" + name, content);
        board.saveVolumes("start");
    }

    /// As the shell's commands do.
    static int runList(const char* list)
    {
        // The order matters: a list that could not be recorded is not executed, and the journal is
        // deleted only after success, so that a failed list can still be resumed.
        if (korvaChangeLogFile_Create(list) != 0 || korvaExecuteJournal() != 0)
            return -1;
        return korvaChangeLogFile_Delete();
    }

    // The presence of location.cfg on either volume means /user, and its absence from both means
    // /tffs0. Its content is not read.
    static std::string markedLocation()
    {
        return fileContent("/tffs0/location.cfg") || fileContent("/user/location.cfg") ? "/user" : "/tffs0";
    }

    // Has to hold at any moment of a list. Spare copies and half-finished files elsewhere are
    // allowed here; expectFinished is the check that forbids them.
    static void expectNothingLost()
    {
        EXPECT_EQ(bootedFirmware(), kCurrentFirmware);
        for (const auto& [name, content] : kCustomerFiles)
            EXPECT_EQ(fileContent(markedLocation() + "/" + name), content) << name;
    }

    /// Everything is where the list puts it, and nothing else is left.
    void expectFinished(const std::string& location) const
    {
        std::map<std::string, Files> expected{{"/tffs0", firmware}, {"/user", {}}};
        expected[location].insert(kCustomerFiles.begin(), kCustomerFiles.end());
        EXPECT_EQ(markedLocation(), location);
        for (const auto& [volume, files] : expected) {
            Files found = filesBelow(volume);
            // The marker may lie on either volume, so it is left out of the comparison;
            // markedLocation has checked it above.
            found.erase("location.cfg");
            EXPECT_EQ(found, files) << volume;
        }
    }

    void expectRecoveryFinishes(const std::string& location) const
    {
        // Looked up before the recovery, which deletes the journal. Without one, the cut came
        // before the list was recorded or after it was finished, so only the recovery's result is
        // checked.
        const bool begun = fileContent(korvaChangeLogFileName).has_value();
        Board::run([] { EXPECT_EQ(korvaTestUserVolume(), 0); });
        if (begun)
            expectFinished(location);
    }

    // Cuts the recovery itself at changes 1, 10, 19 and so on, each time from the state that the
    // first cut left, until a recovery gets through without reaching its cut.
    void cutEachRecoveryStep(const std::string& location) const
    {
        board.saveVolumes("cut");
        for (std::uint32_t again = 1; !HasFailure() && Board::run(korvaTestUserVolume, again) == RunEnd::powerCut;
             again += 9) {
            SCOPED_TRACE("and again at change " + std::to_string(again) + " of the recovery");
            expectNothingLost();
            expectRecoveryFinishes(location);
            board.restoreVolumes("cut");
        }
        // The last recovery ran to its end, so the caller gets back the volumes as its own cut
        // left them.
        board.restoreVolumes("cut");
    }

    // Cuts the power at change 1, 2, 3 and so on, and ends with the first number that the list no
    // longer reaches.
    void sweepPowerCuts(const char* list, const std::string& location) const
    {
        std::uint32_t cut = 1;
        for (; !HasFailure() && Board::run([=] { EXPECT_EQ(runList(list), 0); }, cut) == RunEnd::powerCut; ++cut) {
            SCOPED_TRACE("power cut at change " + std::to_string(cut));
            expectNothingLost();
            // Cutting the recovery as well is slow, so only the cuts 19, 38, 57, 76 and so on get
            // it.
            if (cut % 19 == 0)
                cutEachRecoveryStep(location);
            expectRecoveryFinishes(location);
            board.restoreVolumes("start");
        }
        // Guards against a sweep that ends early and proves little: at least 80 cuts must have
        // happened. The volumes then still hold the result of the uncut run, which is checked
        // last.
        EXPECT_GT(cut, 80U);
        expectFinished(location);
    }

    void sweepFullVolume(const std::string& volume) const
    {
        int change = 0;
        for (bool stopped = true; stopped && !HasFailure();) {
            SCOPED_TRACE(volume + " full from change " + std::to_string(++change));
            board.restoreVolumes("start");
            Board::run([&] {
                host::overrideSetting(volume + ".full_from", std::to_string(change));
                // The marker file carries the list's failure out of the run. Removing it below
                // both reads it and clears it for the next round.
                if (runList(kToHrfs) != 0)
                    putFile("stopped", "");
            });
            stopped = std::filesystem::remove(hostPath("stopped"));
            expectNothingLost();
            expectRecoveryFinishes("/user");
        }
        // The last round is the one that no longer fails, so more than 50 means at least 50
        // failures were recovered from.
        EXPECT_GT(change, 50);
    }
};

TEST_F(Journal, ReformattingSurvivesEveryPowerCut)
{
    sweepPowerCuts(kToHrfs, "/user");
}

TEST_F(Journal, RevertingSurvivesEveryPowerCut)
{
    sweepPowerCuts(kToDosAndBack, "/tffs0");
}

TEST_F(Journal, ReformattingSurvivesUserFillingUpAtAnyMoment)
{
    sweepFullVolume("user");
}

TEST_F(Journal, ReformattingSurvivesTffs0FillingUpAtAnyMoment)
{
    sweepFullVolume("tffs0");
}

TEST_F(Journal, WithoutRoomForTheFirmwareNothingIsErased)
{
    // Enough for the customer files, but not for the firmware.
    host::overrideSetting("user.capacity", "400");
    EXPECT_EQ(runList(kToHrfs), -1);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("the firmware remains on '/tffs0'"));
    // The customer files had already moved when the firmware was refused, so /tffs0 keeps the
    // firmware and the marker alone.
    firmware["location.cfg"] = "CustomerFiles='/user'\n\n";
    EXPECT_EQ(filesBelow("/tffs0"), firmware);
    EXPECT_FALSE(std::filesystem::exists(hostPath("/user/tmp_primary")));
}

TEST_F(Journal, AFailedFormatKeepsTheJournalForTheNextStart)
{
    host::overrideSetting("tffs0.format_fails", "yes");
    EXPECT_EQ(runList(kToHrfs), -1);
    EXPECT_EQ(korvaPowerFailRecovery(), -1);
    // Phases count from one and journal lines from zero: phase 4 is the format, the fourth item of
    // the list.
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("Resuming at Phase #4\n"));
    expectNothingLost();

    host::overrideSetting("tffs0.format_fails", "no");
    expectRecoveryFinishes("/user");
}

TEST_F(Journal, RecordsEachStepAndGoesOnAfterAReboot)
{
    EXPECT_EQ(Board::run([] { runList("2=USER; 5=;2=TFFS0;1=FLAG_ONLY;5=DELETE_LOG;3=TFFS0"); }), RunEnd::rebooted);
    EXPECT_EQ(fileContent(korvaChangeLogFileName), "Operations:2=USER; 5=;2=TFFS0;1=FLAG_ONLY;5=DELETE_LOG;3=TFFS0\n"
                                                   "0: (2) Move firmware files 'USER':Start\n"
                                                   "0: (2) Move firmware files 'USER':End\n"
                                                   "1: (5) Reboot:Start\n1: (5) Reboot:End\n");
    EXPECT_EQ(Board::run(aeTestUserVolume), RunEnd::rebooted);
    // The second reboot takes the journal with it, so the closing 3=TFFS0 is not reached and the
    // firmware stays on /tffs0.
    EXPECT_FALSE(fileContent(korvaChangeLogFileName));
    EXPECT_EQ(markedLocation(), "/user");
    EXPECT_EQ(fileContent("/tffs0/primary/vxWorks"), kernelFile("current"));
}

// The journal lies on the very volume that this list erases and formats.
TEST_F(Journal, CanEraseAndFormatItsOwnVolume)
{
    putFile("/user/junk", "x");
    EXPECT_EQ(runList("3=USER;4=USER,HRFS;1=USER;"), 0);
    expectFinished("/user");
}

TEST_F(Journal, AFailedCreationLeavesNothingToExecute)
{
    // This list would erase /tffs0. When the next creation fails, it must not be left behind for
    // korvaExecuteJournal to find.
    ASSERT_EQ(korvaChangeLogFile_Create("3=TFFS0;"), 0);
    host::overrideSetting("user.capacity", "5");
    EXPECT_EQ(korvaChangeLogFile_Create("0=;"), -1);
    EXPECT_EQ(korvaExecuteJournal(), -1);
    EXPECT_THAT(filesBelow("/user"), IsEmpty());
    expectNothingLost();
}

TEST_F(Journal, ResumesAtTheRightStepOrNotAtAll)
{
    const std::string list = "Operations:0=;0=;0=\n";
    // An item with only a Start is repeated and one with an End is passed over: item 1 resumes at
    // phase 2 or 3. A line that was cut short counts as not written.
    const struct {
        std::string text;
        const char* message;
        int result;
        bool kept;
    } cases[] = {
        {list, "Resuming at Phase #1\n", 0, false},
        {list + "1: (0) nop:Start\n", "Resuming at Phase #2\n", 0, false},
        {list + "1: (0) nop: End\n\n", "Resuming at Phase #3\n", 0, false},
        {list + "0: (0) nop:End\n1: (0) n", "Resuming at Phase #2\n", 0, false},
        {list + "1: (0) nop:Start\n1: (0) nop:En", "Resuming at Phase #2\n", 0, false},
        {"Operations:2=US", "Operation Line is incomplete", 0, false},
        {"Operations", "WARNING: File not large enough for an Operation Line\n", 0, true},
        {"Something else\n", "", -1, true},
    };
    for (const auto& [text, message, result, kept] : cases) {
        SCOPED_TRACE(text);
        putFile(korvaChangeLogFileName, text);
        EXPECT_EQ(korvaPowerFailRecovery(), result);
        EXPECT_THAT(takeConsoleOutput(), HasSubstr(message));
        EXPECT_EQ(fileContent(korvaChangeLogFileName).has_value(), kept);
    }
}

TEST(JournalList, KeepsTenItemsAndMarksThoseWithoutANumber)
{
    const auto summary = [](const std::string& list) {
        std::string text;
        for (const auto& [number, options] : parseOperations(list))
            text += std::to_string(number) + "(" + options + ")";
        return text;
    };
    // Empty items are skipped, an item without a number or without '=' gets -1, and the newline
    // ends the list.
    EXPECT_EQ(summary(" 4=USER,HRFS;;x=1;5;9=\n3=TFFS0"), "4(USER,HRFS)-1(1)-1()9()");
    EXPECT_EQ(summary("0=;1=;2=;3=;4=;5=;6=;7=;8=;9=;10=;11="), "0()1()2()3()4()5()6()7()8()9()");
    // The list is cut after 199 characters: "1=" and 197 times 'x' remain, and the 'y' and the
    // second item are lost.
    EXPECT_EQ(summary("1=" + std::string(197, 'x') + "y;2="), "1(" + std::string(197, 'x') + ")");
    EXPECT_EQ(summary("1"), "");
}

using FileMoves = Journal;

TEST_F(FileMoves, FirmwareReplacesTheDestinationWholeAndOnlyFromASource)
{
    putFile("/user/primary/stale", "x");
    putFile("/user/tmp_primary/stale", "x");
    putFile("/user/tmp_secondary", "a file");
    EXPECT_EQ(korvaMoveFirmwareFiles("/tffs0", "/user"), 0);
    EXPECT_EQ(filesBelow("/user"), firmware);

    // The first move emptied the source, so this one finds only a half copy. It must not replace
    // the good firmware on /user with that.
    putFile("/user/tmp_primary/vxWorks", "half a copy");
    EXPECT_EQ(korvaMoveFirmwareFiles("/tffs0", "/user"), 0);
    EXPECT_EQ(bootedFirmware(), kCurrentFirmware);
}

TEST_F(FileMoves, SecurityFilesMoveWithoutTheConfiguration)
{
    EXPECT_EQ(aeMoveSecurityFiles_ToUser(), 0);
    EXPECT_EQ(takeConsoleOutput(), "\nStep 1: Copying directories from '/tffs0' to '/user'\n1) /tffs0/pkey_db:\n\n"
                                   "\nStep 2: Copy individual files from '/tffs0' to '/user'\n1) "
                                   "\nStep 3: Delete source directories from '/tffs0':\n1) /tffs0/pkey_db:\n"
                                   "\nStep 4: Delete source files from '/tffs0':\n1) Deleting file /tffs0/Q935SHAD\n");
    EXPECT_EQ(fileContent("/user/pkey_db/default_rsa"), "rsa key");
    EXPECT_EQ(fileContent("/tffs0/device.shx"), "records");

    EXPECT_EQ(korvaDeleteCustomerFiles(0, nullptr), 0);
    EXPECT_EQ(takeConsoleOutput(), "");
    EXPECT_EQ(filesBelow("/user").size(), 1U);
}

} // namespace
} // namespace korva::test
