#include "monitor/transfer/decompression.h"

#include "foundation/database/tables.h"
#include "foundation/executive/events.h"
#include "monitor/transfer/unzip.h"
#include "tests/support/board.h"
#include "tests/support/configuration.h"
#include "tests/support/console.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

#include <random>

using namespace korva;

namespace {

std::string noise(std::size_t length)
{
    std::mt19937 generator(1);
    std::string bytes(length, '\0');
    std::ranges::generate(bytes, [&] { return static_cast<char>(generator()); });
    return bytes;
}

struct Decompression : ::testing::Test {
    test::Board board;

    Decompression()
    {
        test::loadConfiguration();
        p2vLibInit();
        SpawnAndActivate(&Q983_Proc);
        pause_p(1);
    }

    static std::string gzip(const std::string& content)
    {
        test::putFile("/user/plain", content);
        EXPECT_EQ(std::system(("gzip -f " + test::hostPath("/user/plain").string()).c_str()), 0);
        return test::fileContent("/user/plain.gz").value_or("");
    }

    static CommandStatus unzip(const std::string& compressed)
    {
        test::putFile("/user/IMAGE.ZLB", compressed);
        return J685_UnZip("/user/IMAGE.ZLB", false, nullptr);
    }
};

TEST_F(Decompression, ExpandsWhatGzipMade)
{
    const std::string text(100'000, 'a');
    const std::string incompressible = noise(50'000);
    const std::pair<std::string, std::string> cases[] = {
        {gzip(text), text},
        {gzip(incompressible), incompressible},
        {gzip(""), ""},
        {gzip("one ") + gzip("two") + std::string(9, '\0'), "one two"},
        {"\x1F is no gzip", "\x1F is no gzip"},
    };
    for (const auto& [compressed, expected] : cases) {
        EXPECT_EQ(unzip(compressed), kSuccess);
        EXPECT_TRUE(test::fileContent("/user/IMAGE") == expected);
    }
    EXPECT_THAT(test::takeConsoleOutput(),
                ::testing::HasSubstr("Wrote 100000 bytes to '/user/IMAGE'\nElapsed time:0s"));
}

TEST_F(Decompression, ADamagedOrTruncatedFileFailsAndLeavesNoOutput)
{
    const std::string whole = gzip(std::string(100'000, 'a') + noise(40));
    std::vector<std::string> damaged;
    for (std::size_t length = 0; length < whole.size(); ++length)
        damaged.push_back(whole.substr(0, length));
    for (const std::size_t position : {std::size_t{2}, whole.size() / 2, whole.size() - 6, whole.size() - 2})
        damaged.emplace_back(whole)[position] ^= 0x10;

    for (const std::string& compressed : damaged) {
        EXPECT_EQ(unzip(compressed), kExpansionFailed) << compressed.size();
        EXPECT_FALSE(test::fileContent("/user/IMAGE"));
    }
}

TEST_F(Decompression, AVerboseExpansionShowsEachStep)
{
    test::putFile("/user/IMAGE.ZLB", gzip("verbose"));
    test::takeConsoleOutput();
    EXPECT_EQ(J685_UnZip("/user/IMAGE.ZLB", true, nullptr), kSuccess);
    EXPECT_THAT(test::takeConsoleOutput(),
                ::testing::ContainsRegex("^Decompressing '/user/IMAGE.ZLB'....\n"
                                         "uzipTask: Processing:'/user/IMAGE.ZLB'\n"
                                         "Open:'/user/IMAGE.ZLB' for:'r'\n"
                                         "Read: 1\\) [0-9]+\n"
                                         "Open:'/user/IMAGE' for:'wb'\n"
                                         "Read: 2\\) ...last read\n"
                                         "\tWrite:    0\\)       0\n"
                                         "\n--close\n--close\n"
                                         "Q983_SUCCESS\n"
                                         "uzipTask\\(80\\): total_read:[0-9]+ total_write:7\n"
                                         "\nDecompression complete:\n"
                                         "Wrote 7 bytes to '/user/IMAGE'\n"
                                         "Elapsed time:0s\n"
                                         "Unzipped to '/user/IMAGE'\n$"));
}

TEST_F(Decompression, RefusesBadNames)
{
    EXPECT_EQ(J685_UnZip("/user/image.zlb", false, nullptr), kInvalidFileName);
    EXPECT_EQ(J685_UnZip("/user/MISSING.ZLB", false, nullptr), kExpansionFailed);
    EXPECT_EQ(J685_UnZip((std::string(37, 'x') + ".ZLB").c_str(), false, nullptr), 0x204);
}

TEST_F(Decompression, AReadFunctionPausesUntilItsCallerHasMore)
{
    static std::string arrived;
    static std::string output;
    const zlib_file_ops stream{
        +[](const char*, const char*) -> void* { return &output; },
        +[](void*) { return 0; },
        +[](void* buffer, int, int count, void*) {
            q983_pause_uncompress();
            return static_cast<int>(std::exchange(arrived, {}).copy(static_cast<char*>(buffer), count));
        },
        +[](const void* buffer, int, int count, void*) {
            output.append(static_cast<const char*>(buffer), count);
            return count;
        },
    };

    test::runProcess("CALL", 100, [&] {
        ASSERT_EQ(q983_start_uncompress("STREAM.ZLB", &stream, true), UncompressAnswer::accepted);
        test::runProcess("ELSE", 100, [&] {
            EXPECT_EQ(q983_report(), UncompressState::busy);
            EXPECT_EQ(q983_start_uncompress("OTHER.ZLB", &stream, true), UncompressAnswer::busy);
            EXPECT_EQ(q983_unpause_uncompress(false), 1);
        });
        for (const char byte : gzip("piece by piece")) {
            arrived = byte;
            ASSERT_EQ(q983_unpause_uncompress(true), 0);
        }
        q983_unpause_uncompress(true);
        EXPECT_EQ(q983_report(), UncompressState::idle);
    });
    EXPECT_EQ(output, "piece by piece");
}

TEST_F(Decompression, TheRemoteProcessExpandsFromMemoryWithinTheRoomGiven)
{
    test::runProcess("CALL", 200, [] {
        std::uint8_t input[100]{};
        char output[8]{};
        const std::size_t length = gzip("memory").copy(reinterpret_cast<char*>(input), sizeof input);
        q983_rem_rec& record = tableRecords<q983_rem_rec>("Q983_REM")[0];
        const auto request = [&](const char* name, std::uint32_t room) {
            record = {
                record.state, record.server, ownPid(), name, input, length, reinterpret_cast<std::uint8_t*>(output),
                room};
            signal_v(record.server, kUncompressEvent);
            std::uint32_t answer = 0;
            wait_v(kUncompressEvent | kUncompressRefusedEvent, kAnyEvent, 1000, &answer);
            return answer;
        };

        EXPECT_EQ(request("M.ZLB", 3), kUncompressEvent);
        EXPECT_STREQ(output, "mem");
        EXPECT_EQ(request("M.ZLB", 7), kUncompressEvent);
        EXPECT_STREQ(output, "memory");
        EXPECT_EQ(record.inputConsumed, length);
        EXPECT_EQ(request(nullptr, 7), kUncompressRefusedEvent);
    });
}

} // namespace
