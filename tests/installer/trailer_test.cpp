#include "foundation/support/file.h"
#include "installer/md5_tool.h"
#include "tests/support/console.h"
#include "tests/support/firmware.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The digest is that of "abc" in RFC 1321.
const std::string kAbcKernel = "abc[00000002;00000002;00000003;900150983cd24fb0d6963f7d28e17f72]\n";

struct Trailer : ::testing::Test {
    Board board;
};

TEST_F(Trailer, IsAppendedAndCoversAnEarlierOne)
{
    putFile("/ram/file", "abc");
    EXPECT_EQ(md5AddDataBlock_VxWorks("/ram/file"), 0);
    EXPECT_EQ(fileContent("/ram/file"), kAbcKernel);
    EXPECT_EQ(md5CompareDigest(digestOf(kAbcKernel).c_str(), "/ram/file"), 1);
    EXPECT_EQ(md5CompareDigest(digestOf("abc").c_str(), "/ram/file"), 0);

    EXPECT_EQ(md5AddDataBlock_ApplOut("/ram/file"), 0);
    EXPECT_EQ(fileContent("/ram/file"), withTrailer(kAbcKernel, kApplicationFileType));
    EXPECT_EQ(md5Verify_ApplOut("/ram/file"), 0);

    host::overrideSetting("user.capacity", "13");
    putFile("/user/file", "abc");
    EXPECT_EQ(md5AddDataBlock_VxWorks("/user/file"), -1);
    EXPECT_THAT(takeConsoleOutput(), StartsWith("ERROR: Could not write MD5 Data Block. wrote:10 bytes, expected:62"));
}

TEST_F(Trailer, NamesWhatIsWrongWithAFileAndWithAnImageAlike)
{
    const auto changed = [](std::size_t at, std::string_view text) {
        return std::string(kAbcKernel).replace(at, text.size(), text);
    };
    const std::pair<std::string, std::string> cases[] = {
        {kAbcKernel, ""},
        {withTrailer(std::string(40'000, 'x'), kKernelFileType, "00000011"), ""},
        {"short", "ERROR: Could not read MD5 Data Block. read:5 bytes, expected:62"},
        {changed(3, "("), "ERROR: MD5 data block not found\n"},
        {changed(63, ")"), "ERROR: MD5 data block not found\n"},
        {changed(11, "3"), "ERROR: Incorrect file type: 3 expecting: 2\n"},
        {"x" + kAbcKernel, "ERROR: Incorrect file size: 3 expecting: 4\n"},
        {changed(0, "x"), "ERROR: MD5 digest mismatch: \n     Found[900150983cd24fb0d6963f7d28e17f72]\n Expecting["},
        {changed(40, "C"), "ERROR: MD5 digest mismatch"},
    };
    for (const auto& [content, complaint] : cases) {
        SCOPED_TRACE(complaint);
        putFile("/ram/file", content);
        EXPECT_EQ(fileVerifies("/ram/file", kKernelFileType), complaint.empty());
        EXPECT_EQ(takeConsoleOutput(), "");
        EXPECT_EQ(md5Verify_VxWorks("/ram/file"), complaint.empty() ? 0 : -1);
        EXPECT_THAT(takeConsoleOutput(), StartsWith(complaint));
        EXPECT_EQ(md5VerifyImage(bytesOf(content), kKernelFileType), complaint.empty() ? 0 : -1);
        EXPECT_THAT(takeConsoleOutput(), StartsWith(complaint));
    }
    EXPECT_EQ(md5Verify_Any("/ram/none"), -1);
    EXPECT_EQ(takeConsoleOutput(), "Cannot open the file '/ram/none'\n");
}

TEST_F(Trailer, AttributesAreHexadecimalAndTheirLowBitsAreTheFlags)
{
    const std::tuple<const char*, std::uint32_t, std::uint32_t> cases[] = {{"00000010", 0x10, kFlagSingle},
                                                                           {"00000011", 0x11, kFlagSingle},
                                                                           {"00000003", 3, kFlagPaired},
                                                                           {"0000001a", 0x1A, 0xA}};
    for (const auto& [field, expectedAttributes, expectedFlags] : cases) {
        putFile("/ram/file", withTrailer("data", kKernelFileType, field));
        const File file = File::forReading("/ram/file");
        std::uint32_t attributes = 0;
        std::uint32_t flags = 0;
        EXPECT_EQ(MD5_getMD5Attributes(file.fd(), &attributes), 0);
        EXPECT_EQ(MD5_getMd5Flags(file.fd(), &flags), 0);
        EXPECT_EQ(attributes, expectedAttributes);
        EXPECT_EQ(flags, expectedFlags) << field;
    }
}

using Md5Tool = Trailer;

TEST_F(Md5Tool, ChecksAndDigestsFiles)
{
    putFile("/ram/file", kAbcKernel);
    EXPECT_EQ(aeMD5("/v", "/ram/file"), 0);
    EXPECT_EQ(takeConsoleOutput(), "Checking '/ram/file' ...\n  MD5 Data Block verified:\n"
                                   "  MD5:900150983cd24fb0d6963f7d28e17f72  FileType:2 Attributes:$0002\n");
    putFile("/ram/file", "abc");
    EXPECT_EQ(aeMD5("/M", "/ram/file"), 0);
    EXPECT_EQ(takeConsoleOutput(), "MD5=[900150983cd24fb0d6963f7d28e17f72]\n");

    EXPECT_EQ(aeMD5("/V", "/ram/file"), 539);
    EXPECT_EQ(aeMD5("/M", "/ram/none"), 536);
    EXPECT_EQ(aeMD5("/M", nullptr), kMissingFileName);
    EXPECT_EQ(aeMD5("/X", nullptr), kInvalidSwitch);
    EXPECT_EQ(aeMD5(nullptr, nullptr), kCommandError);
    EXPECT_EQ(aeMD5("/A", nullptr), 533);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("6) Checking '/tffs0/HSP_Secondary/hsp.tar' ...\nCannot open"));
}

TEST_F(Md5Tool, BacksUpAndRestoresOnlyWhatVerifies)
{
    putBank("/tffs0/primary", "1");
    putFile("/tffs0/secondary", "a file");
    EXPECT_EQ(aeMD5("/B", nullptr), 534);
    EXPECT_EQ(takeConsoleOutput(), "ERROR: '/tffs0/secondary/' is NOT a directory\n");

    std::filesystem::remove(hostPath("/tffs0/secondary"));
    EXPECT_EQ(aeMD5("/B", nullptr), 0);
    EXPECT_EQ(aeMD5("/C", nullptr), 0);

    putBank("/tffs0/primary", "2");
    putFile("/tffs0/secondary/vxWorks", "x" + kernelFile("1"));
    EXPECT_EQ(aeMD5("/C", nullptr), 535);
    EXPECT_EQ(aeMD5("/R", nullptr), 537);
    EXPECT_EQ(bootedFirmware(), "kernel 2, application 2");
}

} // namespace
} // namespace korva::test
