#include "foundation/config/partitions.h"
#include "foundation/executive/process.h"
#include "foundation/serial/sio.h"
#include "installer/package.h"
#include "installer/package_store.h"
#include "installer/package_versions.h"
#include "installer/region_steps.h"
#include "korva8360/flash_regions.h"
#include "monitor/transfer/decompression.h"
#include "platform/host/board/watchdog.h"
#include "tests/support/configuration.h"
#include "tests/support/console.h"
#include "tests/support/firmware.h"
#include "tests/support/process.h"
#include "tests/support/terminal.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::uint32_t kBootrom = parametersOf(FlashRegion::bootrom).base;
constexpr std::uint32_t kBrax = parametersOf(FlashRegion::brax).base;
constexpr std::uint32_t kEri = parametersOf(FlashRegion::eri).base;
constexpr char kPackage[] = "/ram/hsp.tar";

const TarMembers::value_type kNewBootrom{"rom", bootromImage("1.5/1")};
const TarMembers::value_type kBootromManifest{"manifest", "bootrom=rom, version=1.5/1\n"};

struct Package : ::testing::Test {
    Board board;

    Package()
    {
        loadConfiguration();
        sio_init();
        host::onWatchdogReset([] {});
        putFlash(kBootrom, bootromImage("1.4/0"));
        putFlash(kBrax, braxImage("1.0.630-2238"));
        putFlash(kEri, eriImage("v1"));
        putBank("/tffs0/primary", "old");
        putBank("/tffs0/secondary", "old");
        takeConsoleOutput();
    }

    static CommandStatus install(const TarMembers& members, PackageRequest request = {.caller = Caller::installer})
    {
        putFile(kPackage, packageOf(members));
        request.path = kPackage;
        return installPackage(request);
    }

    static bool flashHolds(std::uint32_t base, const std::string& image)
    {
        return flashContent(base, image.size() + 1) == image + '\xFF';
    }
};

TEST_F(Package, ProgramsWhatDiffersAndResetsTheBoard)
{
    EXPECT_EQ(install({{"manifest", " eri = ERI , v = v1 \r\ncomment=a, b=c\nbrax=mon,v=1.0.630-2238-009600"},
                       {"./mon", braxImage("1.0.630-2238-009600")},
                       {"eri", eriImage("v9")}}),
              0);
    const std::string output = takeConsoleOutput();
    EXPECT_THAT(output,
                HasSubstr("MD5 check is valid: '/ram/hsp.tar'\n\nProcessing firmware files:\n"
                          "1) brax:\n  File Name:'mon'\n  File Version:'1.0.630-2238-009600'\n"
                          "  BRAX FLASH version:'1.0.630-2238'\n  Update required\n"
                          "\n  There are 2 steps in this operation:\n    A) Erase the FLASH region\n"
                          "    B) Program the FLASH region\n\nA) Erasing BRAX flash @0xfff00000 ... done\nB) "));
    EXPECT_THAT(output, HasSubstr("  Operation status:OK\n  The version is now:'1.0.630-2238-009600'\n\n2) eri:\n"));
    EXPECT_THAT(output, HasSubstr("  Update NOT required\n\nVxWorks Watch Dog has been suspended - @"));
    EXPECT_THAT(output, HasSubstr("Console baud rate will change to 9600 baud after reboot."));
    EXPECT_TRUE(flashHolds(kBrax, braxImage("1.0.630-2238-009600")));
    EXPECT_TRUE(flashHolds(kEri, eriImage("v1")));
    EXPECT_EQ(isCHCommandIssued, 1);
    EXPECT_TRUE(systemState() & kStateServiceMode);
}

TEST_F(Package, VersionsMatchAsWholeWords)
{
    fitExpansionCard(2, 8);
    const struct {
        VersionComparison* compare;
        std::uint32_t base;
        std::string image;
        const char* version;
        Installed expected;
    } cases[] = {
        {VersCompare_Bootrom, kBootrom, bootromImage("1.5/1 Nov 2018"), "1.5/1", Installed::same},
        {VersCompare_Bootrom, kBootrom, bootromImage("1.5/10"), "1.5/1", Installed::other},
        {VersCompare_Bootrom, kBootrom, bootromImage("1.5/1 (DEVELOPMENT)"), "1.5/1", Installed::other},
        {VersCompare_BRAX, kBrax, braxImage("KOR 1.0.633 (x)"), "1.0.633", Installed::same},
        {VersCompare_BRAX, kBrax, braxImage("11.0.633"), "1.0.633", Installed::other},
        {VersCompare_ERI, kEri, eriImage("v13"), "v131", Installed::other},
        {VersCompare_ERI, kEri, std::string(64, '\xFF'), "v1", Installed::other},
        {VersCompare_PMC_FPGA, kEri, "", "2.8", Installed::same},
        {VersCompare_PMC_FPGA, kEri, "", "2.81", Installed::other},
    };
    for (const auto& [compare, base, image, version, expected] : cases) {
        putFlash(base, image);
        EXPECT_EQ(compare(version, Caller::installer), expected) << takeConsoleOutput() << version;
    }
}

TEST_F(Package, ABadOneIsRefusedWithNothingErased)
{
    const std::string whole = tarOf({kBootromManifest, kNewBootrom});
    const auto sealed = [](const std::string& data) { return withTrailer(data, kPackageFileType); };
    const struct {
        std::string package;
        CommandStatus status;
        const char* message;
    } cases[] = {
        {"x" + sealed(whole), 523, "MD5 check is invalid: '/ram/hsp.tar'\n"},
        {sealed(whole.substr(0, 1536 + 100)), 554, "Error reading: nbytes:100 errno:No data available\n"},
        {sealed("too short"), 533, "Error reading '/ram/hsp.tar' nbytes:71 errno:No data available\n"},
        {packageOf({{"../tffs0/primary/vxWorks", "x"}}), 553, "Error opening output file"},
        {packageOf({{"HSP.TAR", "x"}, kBootromManifest, kNewBootrom}), 553, "Error opening output file"},
        {packageOf({kNewBootrom}), 532, "ERROR: Could not open manifest (/ram/manifest) (No such file or directory)\n"},
        {packageOf({{"manifest", std::string(1024 * 1024 + 1, '\n')}, kNewBootrom}), 532,
         "ERROR: Could not open manifest (/ram/manifest) (File too large)\n"},
        {packageOf({{"manifest", "bootrom=rom\n"}, kNewBootrom}), 533, "Error parsing version number from manifest"},
        {packageOf({{"manifest", "\nbootrom=rom, v=2"}, kNewBootrom}), 533, "file name from manifest line []\n"},
        // An earlier case has left this image in /ram.
        {packageOf({kBootromManifest}), 521, "ERROR: Cannot find file '/ram/rom' - skipped\n"},
        {packageOf({kBootromManifest, {"empty", ""}, kNewBootrom}), 521, "Cannot find file '/ram/rom'"},
        {packageOf({{"manifest", "bootrom=../tffs0/primary/vxWorks, v=2"}}), 521, "Cannot find file"},
        {packageOf({{"manifest", "brax=big, v=2"}, {"big", std::string(0xE0001, 'x')}}), 521,
         "'/ram/big' is too large"},
    };
    const auto firmware = filesBelow("/tffs0");
    for (const auto& [package, status, message] : cases) {
        putFile(kPackage, package);
        EXPECT_EQ(aeCH(kPackage, 0, 0, 0, nullptr), status) << message;
        EXPECT_THAT(takeConsoleOutput(), AllOf(HasSubstr(message), Not(HasSubstr("Erasing"))));
        EXPECT_EQ(filesBelow("/tffs0"), firmware);
    }

    host::overrideSetting("ram.capacity", std::to_string(packageOf({kBootromManifest, kNewBootrom}).size() + 50));
    std::filesystem::remove(hostPath("/ram/big"));
    std::filesystem::remove(hostPath("/ram/rom"));
    EXPECT_EQ(install({kBootromManifest, kNewBootrom}), 555);
    EXPECT_EQ(aeCH("/ram/none", 0, 0, 0, nullptr), 522);
    EXPECT_EQ(isCHCommandIssued, 0);
}

TEST_F(Package, ListingShowsTheManifestAndChangesNothing)
{
    EXPECT_EQ(install({kBootromManifest, kNewBootrom}, {.listOnly = true}), 0);
    EXPECT_EQ(takeConsoleOutput(), kBootromManifest.second);
    EXPECT_FALSE(fileContent("/ram/rom"));
    EXPECT_EQ(install({kNewBootrom}, {.listOnly = true}), 529);
    EXPECT_FALSE(systemState() & kStateServiceMode);
}

TEST_F(Package, AFailureEndsWithoutAResetAndIsRetriedWhateverTheVersion)
{
    const TarMembers members = {{"manifest", "eri=eri, version=v2\n"}, {"eri", eriImage("v2")}};
    host::overrideSetting("flash.erase_fails", "yes");
    EXPECT_EQ(install(members), 521);
    host::overrideSetting("flash.erase_fails", "no");
    host::overrideSetting("eeprom.write_fails", "yes");
    EXPECT_EQ(install(members), 525);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("ERROR: Error occured writing to EEPROM\n"));
    EXPECT_EQ(isCHCommandIssued, 0);

    host::overrideSetting("eeprom.write_fails", "no");
    EXPECT_EQ(install(members), 0);
    EXPECT_THAT(takeConsoleOutput(),
                HasSubstr("'AUTOBOOT_WARM_CMD_03' = ''\nNOTE: The KORVA will reboot into the ERI\n"));
    EXPECT_EQ(install(members), 0);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("  Update NOT required\n"));
}

TEST_F(Package, DecliningIsAFailureOnlyForTheShell)
{
    Peer console(0);
    for (const auto& [caller, status] : {std::pair{Caller::installer, 522}, {Caller::shell, 521}}) {
        console.typeAfter(100, "n\n");
        EXPECT_EQ(install({kBootromManifest, kNewBootrom}, {.ask = true, .caller = caller}), status);
        console.expect("Stop: Operation on 'bootrom' stopped");
    }
    EXPECT_TRUE(flashHolds(kBootrom, bootromImage("1.4/0")));
}

TEST_F(Package, TheCardsImageWaitsForACardAndThenForAPowerCycle)
{
    const TarMembers members = {{"manifest", "pmcfpga=fpga, version=2.8\n"}, {"fpga", "KORVA PMC FPGA 2.8\n"}};
    host::overrideSetting("pmc.fitted", "no");
    const auto keep = [](const char* path) { return os::printf("kept %s\n", path) > 0 ? 0 : -1; };
    EXPECT_EQ(install(members, {.pmcCallback = keep, .caller = Caller::installer}), 0);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("  Is the PMC card installed?\nkept /ram/fpga\n"
                                              "  Update MAY NOT be required (will check again on reboot)\n"));
    EXPECT_EQ(aeHSP('p', kProgramStep, "/ram/fpga", 0), 533);

    host::overrideSetting("pmc.fitted", "yes");
    fitExpansionCard();
    EXPECT_EQ(install(members), 0);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("\nHSP process complete\nPlease cycle the power\n"));
    EXPECT_EQ(hspProcessFlag, kPmcFpgaProgrammed);
    EXPECT_EQ(isCHCommandIssued, 0);
}

TEST_F(Package, StepsAreCheckedAndACompressedImageIsExpandedFirst)
{
    EXPECT_EQ(aeHSP('b', 4, "/ram/x", 0), 522);
    EXPECT_EQ(aeHSP('x', 3, "/ram/x", 0), kCommandError);
    EXPECT_EQ(aeHSP('p', 3, "/ram/x", 0), 523);
    EXPECT_EQ(takeConsoleOutput(), "");
    EXPECT_EQ(aeHSP('b', 3, "/ram/none", 0), 526);

    ASSERT_EQ(p2vLibInit(), 0);
    ASSERT_EQ(SpawnAndActivate(&Q983_Proc), 0);
    putFile("/ram/rom", kNewBootrom.second);
    ASSERT_EQ(std::system(("gzip -S .ZLB " + hostPath("/ram/rom").string()).c_str()), 0);
    const std::string compressed = fileContent("/ram/rom.ZLB").value();
    runProcess("TEST", 100, [&] {
        putFile("/ram/rom.ZLB", compressed.substr(0, compressed.size() - 9));
        EXPECT_NE(aeHSP('b', 3, "/ram/rom.ZLB", 0), 0);
        EXPECT_TRUE(flashHolds(kBootrom, bootromImage("1.4/0")));

        putFile("/ram/rom.ZLB", compressed);
        EXPECT_EQ(aeHSP('b', 3, "/ram/rom.ZLB", 0), 0);
    });
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("C) Programming bootrom flash"));
    EXPECT_TRUE(flashHolds(kBootrom, kNewBootrom.second));
    EXPECT_FALSE(fileContent("/ram/rom"));
}

TEST_F(Package, ANewBootRomGetsItsBanks)
{
    std::filesystem::remove_all(hostPath("/tffs0/primary"));
    std::filesystem::remove_all(hostPath("/tffs0/secondary"));
    putBank("/tffs0", "ancient");
    putFile("/tffs0/secondary", "a file");
    EXPECT_EQ(install({kBootromManifest, kNewBootrom}), 0);
    EXPECT_EQ(bootedFirmware(), "kernel ancient, application ancient");
    EXPECT_EQ(filesBelow("/tffs0/secondary"), filesBelow("/tffs0/primary"));
}

TEST_F(Package, UndoFinishesASwapAndInstallsThePreviousPackage)
{
    EXPECT_EQ(aeCH_Undo(), 514);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("Stop: Undo operation canceled\n"));

    // A swap that was cut after its first rename.
    std::filesystem::remove(hostPath("/tffs0/HSP_Primary"));
    putFile("/tffs0/HSP_Primary.old/hsp.tar", packageOf({kBootromManifest, kNewBootrom}));
    putFile("/tffs0/HSP_Secondary/hsp.tar", packageOf({{"manifest", "comment=newer, version=1"}}));
    EXPECT_EQ(aeCH_Undo(), 0);
    EXPECT_TRUE(flashHolds(kBootrom, kNewBootrom.second));
    EXPECT_THAT(filesBelow("/tffs0/HSP_Primary.old"), IsEmpty());

    std::filesystem::remove_all(hostPath("/tffs0/HSP_Primary"));
    putFile("/tffs0/HSP_Primary", "a file");
    EXPECT_EQ(aeCH_Undo(), 513);
}

} // namespace
} // namespace korva::test
