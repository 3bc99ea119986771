/*
 * Checks the helpers for numbers, revisions, addresses, paths, cleanup and files. The text and
 * path tests are plain calls with a table of inputs. The cleanup test deletes a suspended process
 * to see which of its scopes are unwound. The file tests need a Board first, put files on its
 * volumes and then compare the whole directory, so that leftovers show as well as wrong content.
 */
#include "foundation/support/cleanup.h"
#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "foundation/support/ipv4.h"
#include "foundation/support/revision.h"
#include "foundation/support/text.h"
#include "tests/support/board.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

using namespace korva;
using namespace korva::test;
using testing::AnyOf;
using testing::ElementsAre;
using testing::Pair;

namespace {

TEST(Text, ALeadingNumberIsReadAsOnTheController)
{
    EXPECT_EQ(leadingInteger(" -12abc"), -12);
    // The view ends after two digits with more digits behind it, so reading on to the terminator
    // would give 1234.
    EXPECT_EQ(leadingInteger(std::string_view("1234").substr(0, 2)), 12);
    EXPECT_EQ(leadingInteger("0x1F", 0), 31);
    // This is 2^32 + 1, which would wrap to 1; the result must stop at the largest value instead.
    EXPECT_EQ(leadingInteger("4294967297"), INT32_MAX);
    EXPECT_EQ(leadingInteger("x1"), std::nullopt);
}

TEST(Revisions, AreOrderedPartByPartAsNumbers)
{
    // Each pair is compared both ways. Text order would put "1.10/0" before "1.5/0", but as
    // numbers 5 is less than 10. The part of twenty nines does not fit 64 bits and must still not
    // overflow into the next part.
    const struct {
        const char* lower;
        const char* higher;
    } kOrdered[] = {
        {"1.5/0", "1.10/0"}, {"1.9/9", "1.10/0"}, {"1.4/0", "1.4/1"},
        {"1.3/3", "1.4/0"},  {"1.4", "1.4/0"},    {"1.4/0", "1.4/0 build 7"},
        {"9.9/9", "10.0/0"}, {"1.5/0", "1.5/0A"}, {"1.99999999999999999999/0", "2.0/0"},
    };
    for (const auto& [lower, higher] : kOrdered) {
        EXPECT_EQ(compareRevisions(lower, higher), std::strong_ordering::less) << lower << " " << higher;
        EXPECT_EQ(compareRevisions(higher, lower), std::strong_ordering::greater) << lower << " " << higher;
    }
    EXPECT_EQ(compareRevisions("1.10/0", "1.010/00"), std::strong_ordering::equal);
    EXPECT_EQ(compareRevisions("", ""), std::strong_ordering::equal);
}

TEST(DottedAddresses, AreOnlyFourPlainOctets)
{
    EXPECT_EQ(parseDottedAddress("192.168.0.255"), 0xC0A800FF);
    for (const char* text : {"", "1.2.3", "1.2.3.", "1.2.3.4.5", "1.2.3.256", "1.2.3.04", "1.2.3.4 ", "1.2.-3.4"})
        EXPECT_EQ(parseDottedAddress(text), std::nullopt) << text;
}

TEST(Paths, DoNotLieUnderADirectoryThatTheyLeave)
{
    // Dots inside a name are harmless; only a component that is exactly ".." climbs.
    EXPECT_TRUE(liesUnder("/ram/a..b/..c", "/ram"));
    for (const char* path : {"/ram", "/ramp/a", "/ram/..", "/ram/../user/a", "/ram/a/../../user"})
        EXPECT_FALSE(liesUnder(path, "/ram")) << path;
}

TEST(Cleanup, RunsOnceAndNewestFirstAlsoWhenItsTaskIsDeleted)
{
    std::string done;
    const Pid process = startProcess("WORK", 200, [&] {
        const Cleanup outer([&] { done += "outer "; });
        {
            const Cleanup left([&] { done += "left "; });
        }
        const Cleanup inner([&] { done += "inner "; });
        // Suspending keeps outer and inner alive, so only the deletion can run them, while left
        // has already run at the end of its block.
        suspend_p(Pid::none);
    });
    // Belongs to the test's own task, so deleting the other process must not run it. It runs when
    // the test returns, after the comparison.
    const Cleanup ofAnotherTask([&] { done += "wrong "; });
    delete_p(process);
    EXPECT_EQ(done, "left inner outer ");
}

TEST(Files, AReplacedFileIsOldOrNewAfterAnyPowerCut)
{
    const Board board;
    const auto replace = [] { EXPECT_TRUE(replaceFile("/user/file", bytesOf("the new content"))); };
    // Each pass cuts the power one step later, until a run ends without a cut; that last run
    // leaves the new content checked below.
    for (std::uint32_t cut = 1;; ++cut) {
        putFile("/user/file", "old");
        if (Board::run(replace, cut) != RunEnd::powerCut)
            break;
        EXPECT_THAT(fileContent("/user/file"), AnyOf("old", "the new content")) << cut;
    }
    EXPECT_THAT(filesBelow("/user"), ElementsAre(Pair("file", "the new content")));
}

TEST(Files, AFullVolumeLeavesTheOldFileAndNothingElse)
{
    const Board board;
    putFile("/user/file", "old");
    host::overrideSetting("user.capacity", "100000");
    EXPECT_FALSE(replaceFile("/user/file", bytesOf(std::string(200'000, 'x'))));
    EXPECT_THAT(filesBelow("/user"), ElementsAre(Pair("file", "old")));
}

TEST(Files, TreesAreTheSameOnlyToTheirLastByte)
{
    const Board board;
    std::string large(70'000, 'x');
    putFile("/tffs0/tree/deep/large", large);
    ASSERT_TRUE(copyTree("/tffs0/tree", "/user/tree", copyAtomically));
    EXPECT_TRUE(sameTree("/tffs0/tree", "/user/tree"));

    large.back() = 'y';
    putFile("/user/tree/deep/large", large);
    EXPECT_FALSE(sameTree("/tffs0/tree", "/user/tree"));
    EXPECT_TRUE(deleteTree("/user/tree"));
    // A missing tree equals nothing, not even itself.
    EXPECT_FALSE(sameTree("/user/tree", "/user/tree"));
}

} // namespace
