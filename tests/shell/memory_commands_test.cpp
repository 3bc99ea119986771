#include "foundation/config/config_memory.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "monitor/security/user_record.h"
#include "tests/shell/script.h"
#include "tests/support/board.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"

#include <cstring>

namespace korva::test {
namespace {

using testing::AllOf;

/// Unused memory at the end of the non-volatile heap.
constexpr std::uint32_t kScratch = 0x50F00000;

std::string dumpOf(std::span<const std::uint8_t> data, AccessLevel level)
{
    const std::uint32_t start = toAddress(data.data());
    return runCommand(formatted("d %x %zx", start, start + data.size()), level).output;
}

TID& table(const char* name)
{
    TID* tid = nullptr;
    find_table(name, &tid);
    return *tid;
}

/// Every secret in them consists of the letter z.
std::vector<make_config::Table> tablesWithSecrets(int partition)
{
    UserRecord user{};
    RoleRecord role{};
    std::array<char, 32> secret{};
    std::ranges::fill(user.confirmationPassword, 'z');
    std::ranges::fill(role.confirmationPassword, 'z');
    secret.fill('z');
    return {tableOf("Q935SHAD", std::vector{secret}, partition), tableOf("SSH_RSAS", std::vector{secret}, partition),
            tableOf("SSH_DSAS", std::vector{secret}, partition),
            tableOf("Q935USER", std::vector{user, user}, partition), tableOf("Q935RADR", std::vector{role}, partition)};
}

/// A single z can be part of an address or a time.
auto showsNoSecret()
{
    return Not(ContainsRegex("zzz|7a 7a 7a"));
}

TEST(Dump, ShowsBigEndianItemsInEachFormat)
{
    loadConfiguration();
    std::memcpy(fromAddress<char>(kScratch), "\x3f\xf8\0\0\0\0\0\0KORVA~\x7f\x80%s", 18);
    expectDialogue({
        {"d 50f00000 50f00012", "50F00000  3f f8 00 00 00 00 00 00  4b 4f 52 56 41 7e 7f 80  ?.......KORVA~..\n"
                                "50F00010  25 73                                             %s\n"},
        {"d /w 50f00008 50f0000d", "50F00008  4B4F 5256                                 KORV\n"},
        {"d /L 50f00000 50f00004", "50F00000  3FF80000                              ?...\n"},
        {"d /f 50f00000 50f00004", StartsWith("50F00000   1.9375e+00  ")},
        {"d /d 50f00000 50f00008", StartsWith("50F00000    1.500000e+00   ")},
        {"d 50f00010 50f00000", ""},
    });
}

TEST(Dump, GoesOnWhereItStoppedAndRefusesBadRequests)
{
    loadConfiguration();
    expectDialogue({
        {"d", StartsWith("ERROR: Dump start address not set\n"), 24},
        {"d /w 50f00000 50f00010", StartsWith("50F00000")},
        {"d", ContainsRegex("^50F00010  0000 .*\n50F00080 [^\n]*\n$")},
        // The refusal is the whole answer.
        {"d 1000", "ERROR: Cannot access memory at $00001000 - $0000100f\n", 2},
        {"d 0 10", "ERROR: Cannot access memory at $00000000 - $0000000f\n", 2},
        {"d fffffff8", StartsWith("ERROR: Cannot access memory"), 2},
        {"d /f 50f00002", HasSubstr("MUST start on a long word (32Bit) boundary"), 2},
        invalidSwitch("d /q 50f00000"),
        badNumber("d zz"),
        badNumber("d 50f00000 zz"),
        malformed("d 1 2 3"),
    });
    expectDialogue({{"d", StartsWith("50F00090  00 00 ")}});
}

TEST(Dump, CtrlCStopsItAtALineFromWhichItGoesOn)
{
    loadConfiguration();
    ShellSession session;
    session.start("d 50f00000 50f80000");
    session.terminal().expect("50F00020 ");
    session.terminal().type("\x03");
    const Reply rest = session.finish();
    EXPECT_EQ(rest.value, 0);
    const auto lines = std::ranges::count(rest.output, '\n');
    EXPECT_THAT(session.run("d").output, StartsWith(formatted("50F000%02tX ", 0x20 + 16 * lines)));
}

TEST(Dump, HidesPasswordsAndKeysBelowReadWrite)
{
    loadConfiguration("partitions 2", tablesWithSecrets(0));
    for (const char* name : {"Q935SHAD", "SSH_RSAS", "SSH_DSAS", "Q935USER", "Q935RADR"}) {
        for (const auto data : {storedData(table(name)), liveData(table(name))}) {
            EXPECT_THAT(dumpOf(data, AccessLevel::readWrite), HasSubstr("zzzz")) << name;
            EXPECT_THAT(dumpOf(data, AccessLevel::maintenance), showsNoSecret()) << name;
        }
    }
    for (const auto data : {storedData(table("Q935USER")), liveData(table("Q935USER"))}) {
        const auto edge = data.subspan(offsetof(UserRecord, confirmationPassword) - 2, 4);
        EXPECT_THAT(dumpOf(edge, AccessLevel::maintenance), HasSubstr(" 00 00 ff ff "));
    }
}

TEST(Dump, HidesTheirCopiesWhereverTheyLie)
{
    loadConfiguration("partitions 2", tablesWithSecrets(1));
    const auto loaded = std::span(fromAddress<std::uint8_t>(kConfigBase), baseHeader().nvram_free - kConfigBase);
    EXPECT_THAT(dumpOf(loaded, AccessLevel::maintenance), AllOf(showsNoSecret(), HasSubstr("USED")));

    // Such as a login record, and what an earlier configuration left in the non-volatile heap.
    const Buffer block(16);
    for (const auto copy : {block.bytes(), std::span(fromAddress<std::uint8_t>(baseHeader().nvram_free + 16), 256)}) {
        std::ranges::fill(copy, 'z');
        EXPECT_THAT(dumpOf(copy, AccessLevel::readWrite), HasSubstr("zzzz"));
        EXPECT_THAT(dumpOf(copy, AccessLevel::maintenance), showsNoSecret());
    }
    TID* heir = nullptr;
    ASSERT_EQ(create_table(nullptr, 16, 4, NVRAM_TBL, "HEIR", &heir), DB_OK);
    EXPECT_THAT(dumpOf(storedData(*heir), AccessLevel::maintenance), AllOf(showsNoSecret(), HasSubstr(" 00 00 ")));

    // The tables with the secrets can no longer be found.
    partitionHeader(1)->start.dbase_anchor->greater_node = Ptr32<TID>::at(4);
    EXPECT_THAT(dumpOf(loaded, AccessLevel::maintenance), AllOf(showsNoSecret(), HasSubstr("USED")));
}

class ReadBack : public testing::Test {
protected:
    ReadBack() { loadConfiguration("table OLD size=4 capacity=40"); }

    static void startReadBack(ShellSession& session, const char* between = "ac")
    {
        session.run("d 50010000 50010004");
        session.run("d /l 50010030 50010034");
        session.run(between);
        session.start(formatted("d 50010000 %X", baseHeader().nvram_free + 16));
    }

    static Reply readBack(const char* between = "ac", AccessLevel level = AccessLevel::readWrite)
    {
        ShellSession session(level);
        startReadBack(session, between);
        return session.finish();
    }

    static bool has(const char* name)
    {
        TID* tid = nullptr;
        return find_table(name, &tid) == DB_OK;
    }

    Board board_;
    const std::string file_ = make_config::toSRecords(configurationImage("table NEW size=4 capacity=1"));
};

TEST_F(ReadBack, TheToolsThreeDumpsLoadTheDownloadedFile)
{
    putFile("/ram/dl_file.shx", file_ + "d 50010000 50010004\r\n");
    readBack("d 50f00000 50f00001");
    EXPECT_TRUE(has("OLD"));

    const Reply reply = readBack();
    EXPECT_EQ(reply.value, 0);
    EXPECT_THAT(reply.output, StartsWith("50010000  55 53 45 44 "));
    EXPECT_TRUE(has("NEW") && !has("OLD"));
}

TEST_F(ReadBack, ABadFileIsReportedAndChangesNothing)
{
    putFile("/ram/dl_file.shx", file_.substr(0, file_.size() / 2) + "?");
    EXPECT_EQ(readBack().value, 3);
    EXPECT_TRUE(has("OLD"));
}

TEST_F(ReadBack, HidesTheSecretsOfTheFileBelowReadWrite)
{
    loadConfiguration("table OLD size=4 capacity=4000");
    putFile("/ram/dl_file.shx", make_config::toSRecords(configurationImage("partitions 2", tablesWithSecrets(1))));
    EXPECT_THAT(readBack("ac", AccessLevel::maintenance).output, AllOf(showsNoSecret(), HasSubstr("USED")));
    EXPECT_THAT(readBack().output, HasSubstr("zzzz"));
}

TEST_F(ReadBack, AHangUpDoesNotLeaveTheLoadHalfDone)
{
    putFile("/ram/dl_file.shx",
            make_config::toSRecords(configurationImage("partitions 2\ntable NEW size=4 capacity=1")));
    ShellSession session;
    startReadBack(session);
    session.terminal().expect("50010020 ");
    session.terminal().hangUp();
    ASSERT_TRUE(eventually([&] { return session.ended(); }));
    EXPECT_TRUE(has("NEW"));
    EXPECT_EQ(runCommand("dir /v").value, 0);
}

TEST_F(ReadBack, NeverReplacesTheConfigurationUnderRunningApplications)
{
    putFile("/ram/dl_file.shx", file_);
    startProcess("APPL", 180, [] { os::taskDelay(os::kWaitForever); });
    EXPECT_THAT(readBack().output, StartsWith("Suspend all processes first!"));
    EXPECT_TRUE(has("OLD"));
}

TEST(Fill, WritesWholeBigEndianItemsOrNothing)
{
    loadConfiguration();
    expectDialogue({
        {"f /l 50f00000 50f00009 0x11223344", ""},
        {"f /W 50f00001 50f00004 aabbcc", ""},
        {"f 50f00007 50f00008 1ee", ""},
        {"f 1000 1000 0", ""},
        {"f 50f00000 60000000 0", "ERROR: Cannot access memory at $50f00000 - $5fffffff\n", 2},
        {"f 2000 1000 0", "ERROR: Ending address ($00001000) is less than begin address ($00002000)\n", 10},
        {"f 50f00000 10g0 0", "Invalid character in ending address:'10g0'\n", 21},
        {"f 50f00000 50f00004 000000000", "Too many characters in fill value:'000000000'\n", 22},
        badNumber("f x 1 2"),
        invalidSwitch("f /d 1 2 3"),
        malformed("f / 1 2 3"),
        {"d 50f00000 50f00009", StartsWith("50F00000  11 bb cc 44 11 22 33 ee  00 ")},
        {"f 50f00000 50f19000 0", "\x1b[0m|\b\x1b[0m/\b\x1b[0m-\b\x1b[0m\\\b\x1b[0m|\b"},
    });
}

TEST(Checksum, NoticesAChangedHeader)
{
    loadConfiguration();
    const std::uint32_t stored = fromAddress<nvhead>(kConfigBase)->end.header_crc;
    expectDialogue({
        {"cs /n", formatted("Checksum is %X and should be %X: OK\n", stored, stored)},
        invalidSwitch("cs /x"),
        {"f 50010050 50010051 21", ""},
        {"cs", HasSubstr(formatted(" and should be %X: Error\n", stored))},
    });
}

TEST(MemoryUsage, ListsBothHeaps)
{
    loadConfiguration();
    expectDialogue({
        {"qr /n", ContainsRegex("^Address = 5001.*Free\n\nFree memory:[0-9]+ bytes in 1 blocks. Used memory:")},
        {"qr /V1", HasSubstr("Largest free block")},
        invalidSwitch("qr /V7"),
        {"qr /v0", Not(HasSubstr("Largest free block"))},
        invalidSwitch("qr n"),
        {"f /l 50010000 50010004 50414e49", ""},
        {"qr /n", "ERROR: Invalid NVRAM 'USED' flag ($50414e49)\n"},
    });
}

} // namespace
} // namespace korva::test
