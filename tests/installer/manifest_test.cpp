/*
 * Installs a small release by its manifest into the two firmware banks on /tffs0, and judges each
 * run by the files it leaves and by its console text. The fixture puts old firmware into both
 * banks and carries the release; the tests then replace the manifest or an image, and call
 * runManifest, which returns the locations of what it wrote, or nothing if a line failed. Its
 * flags leave parts of the release to another run. The last tests take away the room for spare
 * copies, to show that a bank which boots remains. The LZ4 expander is tested by itself.
 */
#include "installer/lz4_frame.h"
#include "installer/manifest.h"
#include "korva8360/baud_table.h"
#include "tests/installer/payload.h"
#include "tests/support/console.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kOldFirmware[] = "kernel old, application old";

struct Manifest : ::testing::Test {
    Board board;

    Manifest()
    {
        putBank("/tffs0/primary", "old");
        putBank("/tffs0/secondary", "old");
        carryRelease();
    }

    // Compares the whole volume, so that a temporary file left behind fails the check as much as
    // an old image does.
    static void expectInstalled()
    {
        const std::map<std::string, std::string> expected = {{"primary/vxWorks", kernelFile("new")},
                                                             {"primary/appl.out", applicationFile("new")},
                                                             {"secondary/vxWorks", kernelFile("new")},
                                                             {"secondary/appl.out", applicationFile("new")}};
        EXPECT_EQ(filesBelow("/tffs0"), expected);
    }

    /// Too little for a second copy of either image.
    static void leaveLittleRoom()
    {
        std::size_t used = 0;
        for (const auto& [name, content] : filesBelow("/tffs0"))
            used += content.size();
        // Ten bytes stay free beyond what the files hold now, so this has to be called after the
        // files are in place.
        host::overrideSetting("tffs0.capacity", std::to_string(used + 10));
    }
};

TEST(Lz4Frame, MustBeWholeAndMustFit)
{
    const std::string content(1000, 'x');
    const std::string frame = frameOf(content);
    // The damaged frames get 2000 bytes of room, twice what they need, so that only the damage can
    // stop them. One lacks its last byte; the other has it changed, which breaks the content
    // checksum.
    const struct {
        std::string frame;
        std::size_t capacity;
        std::size_t produced;
        const char* message;
    } cases[] = {
        {frame, 1000, 1000, ""},
        {frame, 999, 0, "Decompression error: the content does not fit\n"},
        {frame.substr(0, frame.size() - 1), 2000, 0, "Decompression error: the frame is incomplete\n"},
        {frame.substr(0, frame.size() - 1) + '?', 2000, 0, "Decompression error: ERROR_contentChecksum_invalid\n"},
    };
    // The cases are copied because the call overwrites capacity: it goes in as the size of the
    // buffer and comes out as the number of bytes produced, 0 after an error.
    for (auto [source, capacity, produced, message] : cases) {
        std::string destination(capacity, '\0');
        EXPECT_EQ(LZ4_decompress_frame(source.data(), destination.data(), source.size(), &capacity), produced);
        EXPECT_EQ(capacity, produced);
        EXPECT_EQ(takeConsoleOutput(), message);
    }
}

TEST_F(Manifest, ReadsAnyCaseAndSpacingUpToItsLastByte)
{
    setTable("Hsp", std::string(600'000, 'p'));
    // The blank lines get no number, an empty value counts as not set, "%s" is printed as it
    // stands, and the last line runs without a newline.
    setTable("Manifest", " TYPE = comment , text = a=b 100%s \r\n\n\t\n"
                         "type=INFO,targetversion=\n"
                         "Type=file,TableName=Hsp,Location=/ram/copy,process=config\n"
                         "Type=Info, TargetVersion=180");
    EXPECT_EQ(runManifest(0).value().config, "/ram/copy");
    EXPECT_EQ(takeConsoleOutput(),
              "Processing manifest(parameter 0):\r\n 1) a=b 100%s\n 2) TargetVersion: <Not Set>\n"
              " 3) Processing 'Hsp': \n    Writing to file '/ram/copy' ...\n    Wrote 600000 bytes\n"
              " 4) TargetVersion: 180\n\nAutoExtract complete: no errors\r\n");
    EXPECT_EQ(fileContent("/ram/copy"), std::string(600'000, 'p'));
}

TEST_F(Manifest, ABadLineIsOneErrorAndTheNextLineStillRuns)
{
    const std::string file = "Type=File, TableName=Hsp, Location=/ram/x, ";
    const std::pair<std::string, const char*> cases[] = {
        {"Type=Comment, no pair", " 1) ERROR: 'Value' value not found\n"},
        {"Kind=Comment", " 1) ERROR: Missing 'Type' pair\n"},
        {"Type=Novel", "ERROR: Unknown manifest 'Type' value: 'Novel'\n"},
        {"Type=Comment", " 1) ERROR: Missing 'Text' pair\n"},
        {"Type=Info, Text=1", " 1) ERROR: Missing 'TargetVersion' pair\n"},
        {"Type=MD5File", " 1) ERROR: Missing 'TableName' pair\n"},
        {"Type=File, TableName=Hsp", " 1) ERROR: Missing 'Location' pair\n"},
        {"Type=File, TableName=hsp, Location=/ram/x", "\nERROR: Could not find table 'hsp'\n"},
        {"Type=File, TableName=Hsp, Location=/none/x", "\n   ERROR: Could not open file '/none/x'\n"},
        {file + "Colour=red", "\n   ERROR: Invalid 'Option' pair: 'Colour'\n"},
        {file + "Condition=Rain", "\n   ERROR: Unknown Condition: 'Rain'\n"},
        {file + "Condition=BBAUD:", "\n   ERROR: Invalid 'Condition' pair: 'BBAUD:'\n"},
        {file + "Condition=md5mismatch", "\n   ERROR: Invalid 'Condition' pair: 'md5mismatch'\n"},
        {file + "Process=Other", "\n   ERROR: Unknown 'Process' value: 'Other'\n"},
    };
    for (const auto& [line, message] : cases) {
        setTable("Manifest", line + "\nType=Comment, Text=next\n");
        EXPECT_FALSE(runManifest(0));
        EXPECT_THAT(takeConsoleOutput(),
                    EndsWith(message + std::string(" 2) next\n\nAutoExtract complete: [1 error encountered]\r\n")));
    }
    // Two errors change the closing line: the plural, and no brackets.
    setTable("Manifest", "a\nb\n");
    EXPECT_FALSE(runManifest(0));
    EXPECT_THAT(takeConsoleOutput(), EndsWith("AutoExtract complete: 2 errors encountered\r\n"));
}

TEST_F(Manifest, ThePhasesDivideTheReleaseBetweenThem)
{
    // The first of two phases: only the kernel is written, so the bank boots a new kernel with the
    // old application.
    EXPECT_EQ(runManifest(kDeferApplications | kDeferPackage).value().hsp, "");
    EXPECT_THAT(takeConsoleOutput(), Not(HasSubstr("ApplOut")));
    EXPECT_EQ(bootedFirmware(), "kernel new, application old");

    // The second phase leaves the kernel alone and completes the banks. Now the package and the
    // application have a location to return.
    const ManifestLocations locations = runManifest(kSkipKernel).value();
    EXPECT_THAT(takeConsoleOutput(), Not(HasSubstr("VxWorks")));
    EXPECT_EQ(locations.hsp, "/ram/hsp.tar");
    EXPECT_EQ(locations.appl, "/tffs0/primary/appl.out");
    expectInstalled();

    // A deferred package is named on the console, but its location stays empty and nothing is
    // there to unpack yet.
    setTable("Manifest", "Type=File.Z, TableName=Hsp, Location=/ram/x, Process=HSP");
    EXPECT_EQ(runManifest(kDeferPackage).value().hsp, "");
    EXPECT_THAT(takeConsoleOutput(), HasSubstr(" 1) Processing 'Hsp': \n\tProcess in the next attempt\n"));
}

TEST_F(Manifest, ConditionsSkipOnlyWhatIsReallyThere)
{
    // Beside a first copy as the release has it, a stale or damaged second copy is written again, by itself.
    for (const std::string& secondCopy : {kernelFile("old"), kernelFile("new").replace(3, 1, "?")}) {
        putFile("/tffs0/primary/vxWorks", kernelFile("new"));
        putFile("/tffs0/secondary/vxWorks", secondCopy);
        EXPECT_TRUE(runManifest(kDeferApplications | kDeferPackage));
        EXPECT_THAT(takeConsoleOutput(),
                    AllOf(HasSubstr("'VxWorks': \n    Writing to file '/tffs0/secondary/vxWorks' "),
                          HasSubstr("    INFO: MD5 check is valid: '/tffs0/secondary/vxWorks'\n"),
                          Not(HasSubstr("Writing to file '/tffs0/primary/vxWorks'")), Not(HasSubstr("NOT required"))));
        EXPECT_EQ(fileContent("/tffs0/secondary/vxWorks"), kernelFile("new"));
        EXPECT_EQ(fileContent("/tffs0/primary/vxWorks"), kernelFile("new"));
    }
    // Both copies now match the release, so the kernel is passed over as a whole.
    EXPECT_TRUE(runManifest(0));
    EXPECT_THAT(takeConsoleOutput(), AllOf(HasSubstr("'VxWorks': \n    Update NOT required (match running vxWorks)\n"),
                                           Not(HasSubstr("Writing to file '/tffs0/secondary/vxWorks'"))));

    // One changed byte in the first copy is enough to have it written again, though the second
    // copy is intact.
    putFile("/tffs0/primary/vxWorks", kernelFile("new").replace(0, 1, "K"));
    EXPECT_TRUE(runManifest(0));
    expectInstalled();

    // The board runs at 19200, so the line for 9200 writes no file and returns no location, while
    // the other line does both. The condition is read in any case and on either side of Process.
    ASSERT_EQ(aeSetBraxBaudRate(19200), 0);
    setTable("Manifest", "Type=File, TableName=Hsp, Location=/ram/slow, Process=APPL, Condition=BBAUD:9200\n"
                         "Type=File, TableName=Hsp, Location=/ram/fast, Condition=bbaud:19200, Process=HSP\n");
    const ManifestLocations locations = runManifest(0).value();
    EXPECT_EQ(locations.appl, "");
    EXPECT_EQ(locations.hsp, "/ram/fast");
    EXPECT_FALSE(fileContent("/ram/slow"));
}

TEST_F(Manifest, OneDamagedImageLeavesAllTheFirmwareAlone)
{
    const auto before = filesBelow("/tffs0");
    // Three kinds of damage: a frame cut off after 40 bytes, a whole frame whose content no longer
    // fits its MD5 trailer, and content one byte larger than the expansion buffer.
    const struct {
        const char* table;
        std::string blob;
        const char* message;
    } cases[] = {
        {"VxWorks", frameOf(kernelFile("new")).substr(0, 40), "\nERROR: Decompress fail, rc 0\n"},
        {"ApplOut", frameOf("x" + applicationFile("new")),
         "\n   ERROR: MD5 check is invalid: '/tffs0/primary/appl.out'"},
        {"Hsp", frameOf(std::string(kExpansionBufferSize + 1, '\0')), "the content does not fit"},
    };
    for (const auto& [table, blob, message] : cases) {
        // With the deferring flags, only the kernel is due. A damaged application or package must
        // still keep it from being written, or the next phase could not complete the release.
        for (const int flags : {0, kDeferApplications | kDeferPackage}) {
            // Brings back the images that the previous round replaced, so that one alone is
            // damaged.
            carryRelease();
            setTable(table, blob);
            EXPECT_FALSE(runManifest(flags));
            EXPECT_THAT(takeConsoleOutput(), AllOf(HasSubstr(message), EndsWith("[1 error encountered]\r\n")));
            EXPECT_EQ(filesBelow("/tffs0"), before) << table;
        }
    }
}

TEST_F(Manifest, WithoutRoomForSpareCopiesOneBankAlwaysBoots)
{
    leaveLittleRoom();
    board.saveVolumes("start");
    const auto install = [] { EXPECT_TRUE(runManifest(0)); };
    std::uint32_t cut = 1;
    // Cuts the power one change later each round, until an installation gets through uncut.
    for (; Board::run(install, cut) == RunEnd::powerCut; ++cut) {
        SCOPED_TRACE("power cut at change " + std::to_string(cut));
        // An empty text means that no bank boots. Old, new or mixed firmware is accepted here,
        // since the next run has to complete it.
        EXPECT_NE(bootedFirmware(), "");
        Board::run(install);
        expectInstalled();
        board.restoreVolumes("start");
    }
    // At least eight cuts must have happened, or the sweep has shown little. The last run was not
    // cut and its result is still on the volume.
    EXPECT_GT(cut, 8U);
    expectInstalled();
}

TEST_F(Manifest, TheOnlyBankThatBootsIsNeverOverwritten)
{
    // Leaves the first bank as the only one that boots. The junk is written before the room is
    // measured, so it counts as used.
    putFile("/tffs0/secondary/appl.out", "junk");
    leaveLittleRoom();
    EXPECT_FALSE(runManifest(0));
    // The run has to fail without writing a byte of the 72 rather than give up the working bank to
    // make room.
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("    ERROR: Incorrect number of bytes written: wrote:0 size:72\n"));
    EXPECT_EQ(bootedFirmware(), kOldFirmware);
    // Just the kernel and the application: no partial copy stays beside them.
    EXPECT_EQ(filesBelow("/tffs0/primary").size(), 2U);
}

} // namespace
} // namespace korva::test
