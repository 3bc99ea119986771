/*
 * Checks the board's storage: the flash volumes /user and /tffs0, the RAM disk, raw flash and the
 * EEPROM. The tests act through the board's own calls and then compare error numbers, free space
 * or the files found. Settings such as a small capacity make a volume full after a few bytes.
 * Board::run starts the board for a piece of work and can cut the power at a numbered change,
 * which shows what survives a restart.
 */
#include "foundation/support/file.h"
#include "os/eeprom.h"
#include "os/files.h"
#include "os/flash.h"
#include "os/memory.h"
#include "tests/support/board.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korva::test {
namespace {

using Files = std::map<std::string, std::string>;

struct Storage : ::testing::Test {
    Board board;

    static bool write(const char* path, std::string_view text) { return File::forWriting(path).write(text); }
    // Turns a call's result into its error number, or 0 on success, because errnoGet only means
    // something after a failure.
    static int errorOf(int result) { return result == os::kError ? os::errnoGet() : 0; }
    static std::string formatOf(const char* path)
    {
        os::FileStatus status{};
        // Tells three states apart: not mounted, mounted without a format, and formatted.
        return os::stat(path, &status) != os::kOk ? "unmounted" : status.volumeFormat ? status.volumeFormat : "none";
    }
    // Unlike filesBelow and fileContent, these ask the board alone, and so leave what the RAM disk recorded as it is.
    static std::uint32_t freeSpace()
    {
        std::uint32_t bytes = 0;
        // 99 is more than the 10 bytes these tests allow the disk, so a failed call cannot match
        // an expected value.
        return os::volumeFreeSpace("/ram", &bytes) == os::kOk ? bytes : 99U;
    }
    static std::string content(const char* path)
    {
        std::string text(16, '\0');
        const File file = File::forReading(path);
        // Reads at most 16 bytes. A failed read gives an empty text, while a file that cannot be
        // opened gives "none".
        return file ? text.substr(0, std::max(0, os::read(file.fd(), text.data(), text.size()))) : "none";
    }
};

TEST_F(Storage, FilesAreReadWrittenAndAppendedTo)
{
    ASSERT_TRUE(write("/user/a", "hello world"));
    const File file("/user/a", os::kReadWrite);
    // Five back from the end of 11 characters is 6, so "there!" replaces "world" and makes the
    // file 12 long. The appended "?" makes it 13, and 14 back from there lies before the start.
    EXPECT_EQ(os::lseek(file.fd(), -5, os::Whence::end), 6);
    EXPECT_TRUE(file.write("there!"));
    EXPECT_TRUE(File("/user/a", os::kWriteOnly | os::kAppend).write("?"));
    EXPECT_EQ(file.size(), 13U);
    EXPECT_EQ(errorOf(os::lseek(file.fd(), -14, os::Whence::end)), EINVAL);
    EXPECT_FALSE(File::forReading("/user/a").write("x"));

    // A relative name lands in /tffs0.
    EXPECT_EQ(os::copy("/user/a", "b"), os::kOk);
    EXPECT_EQ(fileContent("/tffs0/b"), "hello there!?");
}

TEST_F(Storage, RefusedCallsChangeNothing)
{
    putFile("/user/dir/file", "1");
    putFile("/user/other", "2");
    ASSERT_EQ(os::mkdir("/user/empty"), os::kOk);

    EXPECT_EQ(errorOf(os::rename("/user/other", "/tffs0/other")), EXDEV);
    // An existing target is refused even when it is an empty directory.
    EXPECT_EQ(errorOf(os::rename("/user/dir", "/user/empty")), EEXIST);
    EXPECT_EQ(errorOf(os::rename("/user/dir", "/user/other")), ENOTDIR);
    EXPECT_EQ(errorOf(os::rmdir("/user/dir")), ENOTEMPTY);
    EXPECT_EQ(errorOf(os::rmdir("/user/other")), ENOTDIR);
    EXPECT_EQ(errorOf(os::rmdir("/tffs0")), EBUSY);
    EXPECT_EQ(errorOf(os::unlink("/user/empty")), EISDIR);
    EXPECT_EQ(errorOf(os::unlink("/user/missing")), ENOENT);
    EXPECT_EQ(errorOf(os::mkdir("/user/dir/")), EEXIST);
    // The same file under another spelling. Opening it for writing as the target would empty the
    // source.
    EXPECT_EQ(errorOf(os::copy("/user/other", "/user/dir/../other")), EINVAL);
    // The missing source has to be noticed before the existing target is touched.
    EXPECT_EQ(errorOf(os::copy("/user/missing", "/user/other")), ENOENT);
    // Only files are listed, so the empty directory does not appear.
    EXPECT_EQ(filesBelow("/user"), (Files{{"dir/file", "1"}, {"other", "2"}}));
}

TEST_F(Storage, NoPathLeavesItsVolume)
{
    // The link is made on the host and leads out of the volume, so comparing the path's text alone
    // would not catch it.
    std::filesystem::create_directory_symlink(host::boardDirectory(), hostPath("/user/link"));
    for (const char* path : {"/eeprom.bin", "/user/../eeprom.bin", "../eeprom.bin", "/user/link/eeprom.bin", "/", ""})
        EXPECT_FALSE(File::forReading(path)) << path;

    // ".." stops at the root of the volume, so this creates a file named tffs0 on the RAM disk.
    ASSERT_TRUE(write("/ram/../tffs0", "x"));
    EXPECT_EQ(fileContent("/ram/tffs0"), "x");
}

TEST_F(Storage, TheRamDiskIgnoresCaseAndForgets)
{
    ASSERT_TRUE(write("/ram/File.shx", "1") && write("/ram/FILE.SHX", "2"));
    ASSERT_TRUE(write("/user/a", "1") && write("/user/A", "2"));
    // The second write reached the same file, which keeps the spelling it was created with.
    EXPECT_EQ(filesBelow("/ram"), (Files{{"File.shx", "2"}}));

    // The power would be cut at the first counted change. Writes to the RAM disk are not counted,
    // so the run finishes.
    EXPECT_EQ(Board::run([] { write("/ram/more", "3"); }, 1), RunEnd::finished);
    EXPECT_EQ(filesBelow("/ram"), Files());
    EXPECT_EQ(filesBelow("/user").size(), 2U);
}

// The RAM disk keeps its own record of names and bytes, which every change of the board's must keep true.
TEST_F(Storage, TheRamDiskKeepsCountOfItsNamesAndBytes)
{
    host::overrideSetting("ram.capacity", "10");
    ASSERT_TRUE(write("/ram/a", "1234") && write("/ram/B", "12"));
    EXPECT_EQ(freeSpace(), 4U);
    // Replaces a file whose name differs only in case. Its 4 bytes are released and the 2 of b
    // remain, which leaves 8 of 10 free.
    ASSERT_EQ(os::rename("/ram/b", "/ram/A"), os::kOk);
    EXPECT_EQ(content("/ram/a"), "12");
    EXPECT_EQ(freeSpace(), 8U);
    // Writing anew empties the file first, so 1 byte takes the place of 2.
    ASSERT_TRUE(write("/ram/A", "1"));
    EXPECT_EQ(freeSpace(), 9U);
    ASSERT_EQ(os::unlink("/ram/A"), os::kOk);
    EXPECT_EQ(content("/ram/a"), "none");
    EXPECT_EQ(freeSpace(), 10U);

    ASSERT_EQ(os::mkdir("/ram/Dir"), os::kOk);
    ASSERT_TRUE(write("/ram/DIR/x", "123"));
    EXPECT_EQ(content("/ram/dir/X"), "123");
    const File file = File::forWriting("/ram/new");
    // Dir/x takes 3 bytes and the directory none, so 7 of the 8 fit.
    EXPECT_EQ(os::write(file.fd(), "abcdefgh", 8), 7);
    EXPECT_EQ(filesBelow("/ram"), (Files{{"Dir/x", "123"}, {"new", "abcdefg"}}));
}

// A file that is gone from its directory takes no room, however long the board goes on writing to it.
TEST_F(Storage, WritesToAFileNoLongerNamedTakeNoRoomOnTheRamDisk)
{
    host::overrideSetting("ram.capacity", "10");
    File removed = File::forWriting("/ram/removed");
    File replaced = File::forWriting("/ram/replaced");
    // 2, 2 and 3 bytes are in use. Once both open files have lost their names only the last 3
    // count, although 4 more bytes go to each of the two.
    ASSERT_TRUE(removed.write("12") && replaced.write("12") && write("/ram/new", "123"));
    ASSERT_EQ(os::unlink("/ram/removed"), os::kOk);
    ASSERT_EQ(os::rename("/ram/new", "/ram/replaced"), os::kOk);
    EXPECT_TRUE(removed.write("3456") && replaced.write("3456"));
    removed.close();
    replaced.close();
    EXPECT_EQ(freeSpace(), 7U);
    // Takes exactly the 7 bytes that are left, which shows that the reported space can really be
    // used.
    EXPECT_TRUE(write("/ram/rest", "1234567"));
}

// Whatever a directory's move takes along is found in any letter case under its new name.
TEST_F(Storage, TheRamDiskFindsWhatAMovedDirectoryHolds)
{
    // Both directories hold a Sub, so a path remembered from the first /ram/a would lead to the
    // wrong, empty one after the moves.
    for (const char* path : {"/ram/a", "/ram/a/Sub", "/ram/c", "/ram/c/Sub"})
        ASSERT_EQ(os::mkdir(path), os::kOk);
    ASSERT_TRUE(write("/ram/c/Sub/File", "1") && write("/ram/c/Top", "2"));
    // Looked for under the names that the moves will give, and not found.
    EXPECT_EQ(content("/ram/a/sub/file"), "none");
    EXPECT_EQ(content("/ram/d/top"), "none");

    // Frees the name a, which c then takes over.
    ASSERT_EQ(os::rename("/ram/a", "/ram/b"), os::kOk);
    ASSERT_EQ(os::rename("/ram/c", "/ram/a"), os::kOk);
    EXPECT_EQ(content("/ram/a/sub/file"), "1");
    ASSERT_EQ(os::rename("/ram/a", "/ram/d"), os::kOk);
    EXPECT_EQ(content("/ram/d/top"), "2");
    EXPECT_EQ(content("/ram/D/SUB/FILE"), "1");
}

TEST_F(Storage, AFullVolumeTakesWhatFits)
{
    host::overrideSetting("user.capacity", "10");
    putFile("/user/dir/old", "1234");
    const File file = File::forWriting("/user/new");
    // The old file holds 4 of the 10 bytes, so the write is cut to 6. Only the next one, for which
    // nothing is left, fails with ENOSPC.
    EXPECT_EQ(os::write(file.fd(), "abcdefgh", 8), 6);
    EXPECT_EQ(errorOf(os::write(file.fd(), "g", 1)), ENOSPC);
    // Opened without emptying it: overwriting bytes that are already there needs no room, even on
    // a full volume.
    EXPECT_TRUE(File("/user/new", os::kWriteOnly).write("ABCDEF"));
    EXPECT_EQ(errorOf(os::copy("/user/new", "/user/copy")), ENOSPC);

    host::overrideSetting("tffs0.full_from", "4");
    Board::run([] { EXPECT_TRUE(write("/tffs0/a", "1") && !write("/tffs0/b", "2")); });
}

TEST_F(Storage, AVolumeComesBackFromErasureStepByStep)
{
    putFile("/user/a", "1");
    putFile("/tffs0/b", "2");
    // Opened before the erasure. The handle must stay dead even after a new file system exists
    // under the same path.
    const File open("/user/a", os::kReadWrite);
    ASSERT_EQ(os::f2xGroupErase(os::sysFlashGid1), os::kOk);
    // An erased group cannot be mounted until tffsDevFormat has prepared it. Mounting then works,
    // but files can be written only after the volume is formatted as well.
    EXPECT_EQ(os::usrTffsConfig(1, "/user"), os::kError);
    ASSERT_EQ(os::tffsDevFormat(1), os::kOk);
    EXPECT_EQ(formatOf("/user"), "unmounted");
    ASSERT_EQ(os::usrTffsConfig(1, "/user"), os::kOk);
    EXPECT_EQ(formatOf("/user"), "none");
    EXPECT_FALSE(write("/user/a", "1"));
    ASSERT_EQ(os::dosFsVolFormat("/user", 0), os::kOk);
    EXPECT_EQ(os::hrfsChkDsk("/user", 0, 0), os::kError);
    EXPECT_FALSE(open.write("stale"));

    // An empty run just starts the board, which mounts the volume again with the format it was
    // given.
    Board::run([] {});
    EXPECT_EQ(formatOf("/user"), "DOSFS");
    EXPECT_EQ(filesBelow("/user"), Files());
    EXPECT_EQ(fileContent("/tffs0/b"), "2");
}

TEST_F(Storage, APowerCutTearsWritesButNotRenames)
{
    const auto steps = [] {
        write("/user/new", "abcd");
        os::rename("/user/new", "/user/file");
        os::hrfsFormat("/user");
    };
    // What is left when the power fails at change 1 to 4: before the new file exists, halfway
    // through writing it, before the rename takes effect, and in the middle of formatting.
    const Files afterCut[] = {
        {{"file", "old"}},
        {{"file", "old"}, {"new", "ab"}},
        {{"file", "old"}, {"new", "abcd"}},
        {},
    };
    putFile("/user/file", "old");
    board.saveVolumes("start");
    for (std::uint32_t change = 1; change <= std::size(afterCut); ++change) {
        // Every cut leaves the volumes altered, so each round begins from the saved state.
        board.restoreVolumes("start");
        EXPECT_EQ(Board::run(steps, change), RunEnd::powerCut);
        EXPECT_EQ(filesBelow("/user"), afterCut[change - 1]) << change;
    }
    EXPECT_EQ(formatOf("/user"), "none");
    board.restoreVolumes("start");
    // The steps make four changes, so a cut set for the fifth never comes.
    EXPECT_EQ(Board::run(steps, 5), RunEnd::finished);
}

TEST_F(Storage, ProgrammingFlashOnlyClearsBits)
{
    constexpr std::uint32_t kBootrom = 0xFF800000;
    EXPECT_EQ(os::f2xGroupSet(os::sysBootromGid, 0, "\x0F\x33", 2), os::kOk);
    // Programming can only turn ones into zeros: 0x0F and 0x3C leave 0x0C, which fails the
    // comparison, while 0x33 and 0x31 leave 0x31. The third byte was never programmed and is still
    // 0xFF.
    EXPECT_EQ(os::f2xGroupSet(os::sysBootromGid, 0, "\x3C\x31", 2), os::kF2xVerifyFailed);
    EXPECT_EQ(std::memcmp(os::readableMemory(kBootrom, 3), "\x0C\x31\xFF", 3), 0);
    // The flash can be read at its address but is changed only through f2xGroupSet.
    EXPECT_EQ(os::writableMemory(kBootrom, 1), nullptr);
    EXPECT_EQ(os::f2xGroupSet(os::sysBootromGid, 0x6DFFFF, "ab", 2), os::kF2xOutOfRange);

    EXPECT_EQ(Board::run([] { os::f2xGroupSet(os::sysBootromGid, 8, "abcd", 4); }, 1), RunEnd::powerCut);
    // The cut comes halfway through the four bytes, and the other two stay erased.
    EXPECT_EQ(flashContent(kBootrom + 8, 4), "ab\xFF\xFF");
}

TEST_F(Storage, TheEepromRefusesWhatLiesBeyondIt)
{
    char bytes[2] = {1, 2};
    // The last two bytes, since 8190 plus 2 is 8192. One further on, the range crosses the end and
    // is refused.
    EXPECT_EQ(os::qfxEepromWrite(0, 8190, 2, bytes), os::kOk);
    EXPECT_EQ(os::qfxEepromWrite(0, 8191, 2, bytes), os::kError);
    // Offset plus length would wrap to 1 in 32 bits and seem to lie within the EEPROM.
    EXPECT_EQ(os::qfxEepromRead(0, UINT32_MAX, 2, bytes), os::kError);
    EXPECT_EQ(os::qfxEepromRead(1, 0, 2, bytes), os::kError);
}

} // namespace
} // namespace korva::test
