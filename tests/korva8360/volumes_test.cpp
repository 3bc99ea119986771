/*
 * Checks where customer files are kept, and how the volumes are verified, erased and formatted.
 * The location is cached in korvaCustomerLoc and otherwise worked out from files on the volumes,
 * so the tests clear the cache to imitate a restart. Formatting or erasing a volume removes its
 * files and may thereby change the location found next. The last test covers the boot ROM version
 * check.
 */
#include "korva8360/customer_location.h"
#include "os/files.h"
#include "tests/support/board.h"
#include "tests/support/console.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Volumes : ::testing::Test {
    Board board;

    static std::string locationAfterRestart()
    {
        // Without the cached value the location must be found again from what the volumes hold.
        korvaCustomerLoc = nullptr;
        return customerLocation();
    }
};

TEST_F(Volumes, CustomerPathsFollowTheLocationFiles)
{
    std::array<char, kCustomerPathSize> path{};
    EXPECT_STREQ(korvaGetDir(path.data(), "Q935SHAD"), "/tffs0/Q935SHAD");

    EXPECT_TRUE(setCustomerLocation(korvaUserVolumeName));
    EXPECT_EQ(fileContent("/tffs0/location.cfg"), "CustomerFiles='/user'\n\n");
    EXPECT_EQ(locationAfterRestart(), "/user");
    // Slashes at both ends of the name are dropped, so the path gets exactly one between its
    // parts.
    EXPECT_STREQ(aeGetDir(path.data(), "/pkey_db/"), "/user/pkey_db");
    EXPECT_STREQ(korvaGetDir(path.data(), nullptr), "/user");
    EXPECT_EQ(std::string(korvaGetDir(path.data(), std::string(2000, 'x').c_str())).size(), 1023U);
    EXPECT_EQ(korvaGetDir(nullptr, "x"), nullptr);

    // This removes location.cfg from the firmware volume, yet the user volume is still found, so
    // the choice does not hang on that one file.
    ASSERT_EQ(korvaFormatVolume(kFirmwareDrive, korvaTffsVolumeName, kFormatHrfs, 1), 0);
    EXPECT_EQ(locationAfterRestart(), "/user");
    // The RAM volume is accepted for now but not remembered: after a restart the location is
    // /tffs0.
    EXPECT_TRUE(setCustomerLocation(aeRamVolumeName));
    EXPECT_EQ(locationAfterRestart(), "/tffs0");
}

TEST_F(Volumes, AFullUserVolumeKeepsItsMarkAndAnErasedOneLosesIt)
{
    ASSERT_EQ(korvaCusFileLoc_Create(), 0);
    // With so little room the location must still be recognised, and a trial file must not stay
    // behind.
    for (const char* capacity : {"23", "30"}) {
        host::overrideSetting("user.capacity", capacity);
        EXPECT_EQ(locationAfterRestart(), "/user");
        EXPECT_FALSE(fileContent("/user/test.txt"));
    }

    // Erasing the user volume takes its mark away. The next search falls back to /tffs0 and also
    // removes the outdated location.cfg, and choosing /user again is refused.
    ASSERT_EQ(eraseVolume(kUserDrive), 0);
    EXPECT_EQ(locationAfterRestart(), "/tffs0");
    EXPECT_FALSE(fileContent("/tffs0/location.cfg"));
    EXPECT_FALSE(setCustomerLocation(korvaUserVolumeName));
    EXPECT_STREQ(customerLocation(), "/tffs0");
}

TEST_F(Volumes, VerificationWantsAFileSystemOfTheRightSize)
{
    EXPECT_EQ(verifyUserVolume(), 0);
    // 0x4000000 bytes are 64 MB, where 96 are expected.
    host::overrideSetting("user.media_size", "0x4000000");
    EXPECT_EQ(verifyUserVolume(), -1);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("\nWarning: Incorrect volume size: 64 expecting 96\n"));

    ASSERT_EQ(eraseVolume(kUserDrive), 0);
    const std::string progress = takeConsoleOutput();
    // Progress comes four blocks to a line, each 128K, so the second line begins with block 5 at
    // 512K.
    EXPECT_THAT(progress, HasSubstr(" blocks.\n  1)      0K     128K     256K     384K\n  5)    512K"));
    EXPECT_THAT(progress, EndsWith("K\nErase Complete.\n"));
    EXPECT_EQ(verifyUserVolume(), -1);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("\n*****WARNING: Volume '/user' is not valid\n\n"));
}

TEST_F(Volumes, FormattingReportsItsStepsAndItsFailures)
{
    putFile("/user/file", "kept");
    // An unknown format is refused before the volume is touched, which is why the file survives
    // although the warning calls the volume unusable.
    EXPECT_EQ(korvaFormatVolume(kUserDrive, korvaUserVolumeName, 3, 1), -1);
    EXPECT_EQ(takeConsoleOutput(), "Reformatting '/user'...\nERROR: Invalid File System format specifier (3)\n"
                                   "WARNING: '/user' is not usable\n");
    EXPECT_EQ(fileContent("/user/file"), "kept");

    EXPECT_EQ(aeCreateUserVolume(0, kFormatDos), 0);
    EXPECT_THAT(takeConsoleOutput(), StartsWith("\nReformatting '/user'...\n* Steps 1 of 3) TFFS Formatting...\n"
                                                "* Steps 2 of 3) Mounting '/user'...\n"
                                                "* Steps 3 of 3) DOS Formatting ...\nDOS Disk Check ...\n"));
    os::FileStatus status{};
    ASSERT_EQ(os::stat("/user", &status), os::kOk);
    EXPECT_STREQ(status.volumeFormat, "DOSFS");

    host::overrideSetting("user.format_fails", "yes");
    EXPECT_EQ(korvaFormatVolume_UserHrfs(), -1);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("WARNING: '/user' is not usable\n"));
}

TEST_F(Volumes, TheBootRomGateComparesRevisionsPartByPartAsNumbers)
{
    EXPECT_EQ(korvaTestBootromVersion(), 0);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("  Upgraded the BootROM to at least version '1.4/0'\n"));
    // The parts are compared as numbers from the left: 1.10 passes 1.4 because 10 exceeds 4, and
    // 1.3/10 fails because 3 is below 4 whatever follows.
    for (const auto& [version, passes] :
         {std::pair{"1.3/2", 0}, {"1.4/0", 1}, {"1.5/0", 1}, {"1.10/0", 1}, {"1.3/10", 0}}) {
        setBootromVersion(version);
        EXPECT_EQ(korvaTestBootromVersion(), passes) << version;
    }
}

} // namespace
} // namespace korva::test
