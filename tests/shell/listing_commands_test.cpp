/*
 * Runs the commands that list tables, files, the error log and the system's description, and
 * compares their output and end values with what each test set up. A test loads a configuration
 * first, often changes its memory directly, and then runs a dialogue whose rows give a command,
 * the expected output and, where it matters, the value. Rows run in order on shared state, so a
 * selection or a repair made by one row is seen by those after it. Commands that would not end by
 * themselves are run in a session and stopped with Ctrl-C.
 */
#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "monitor/commands/system_information.h"
#include "monitor/ring_header.h"
#include "monitor/transfer/lookup_table.h"
#include "tests/shell/script.h"
#include "tests/support/board.h"
#include "tests/support/console.h"

#include <cstring>

namespace korva::test {
namespace {

// The tables are declared out of alphabetical order, so that a sorted listing can be told from one
// in order of declaration. Only BB has records: three of four bytes, each 00 00 00 01.
constexpr const char* kThreeTables = R"(
    table BB size=4
        field n u32
        records 3 n=1
    table CC size=2 capacity=1
    table AA size=6 capacity=1
)";

// Gives the descriptor itself and not a copy, so a test can change through it what the commands
// will see. The name has to be in the loaded configuration.
TID& table(const char* name)
{
    TID* tid = nullptr;
    find_table(name, &tid);
    return *tid;
}

TEST(Tables, AreListedByNameAndAChangedRamCopyIsMarked)
{
    loadConfiguration(kThreeTables);
    const std::uint32_t live = toAddress(liveData(table("BB")).data());
    const std::uint32_t stored = table("BB").db_addr.address();
    // The line ends right after the stored address. The first dialogue adds a line end to it and
    // the second an asterisk, so a mark that is missing or out of place fails either way.
    const std::string line = formatted("\nBB        %08x        3            4       %08x", live, stored);
    expectDialogue({
        {"dir", ContainsRegex("^NAME      ADDRESS .*\n====.*\nAA .*\nBB .*\nCC .*\n \n$")},
        {"dir", HasSubstr(line + "\n")},
        {"ft none", "ERROR: Table 'none' has an ID error: Table Not Found\n"},
        {"dir /t BB", HasSubstr("TID:")},
        {"dir /d none", HasSubstr("Could not find table"), 21},
        malformed("dir /x"),
    });

    // Only the live copy changes; the stored one keeps its old byte. That difference is what the
    // asterisk in dir and ft reports.
    liveData(table("BB"))[0] = 9;
    table("CC").max_records = 0;
    expectDialogue({
        {"ft cc", "Table has NO records\n"},
        {"dir", HasSubstr(line + "*\n")},
        {"ft bb",
         formatted("Table has 3 records starting at 0x%08X (NVADDR:0x%08X*), size:4 Partition:0\n", live, stored)},
    });
}

TEST(Tables, VerificationNamesTheDamagedTable)
{
    loadConfiguration(kThreeTables);
    expectDialogue({{"dir /V", "All tables are OK\n"}});
    // The bytes of the three records add up to 3. With the first byte changed from 0 to 9 they add
    // up to 12, which is the $000c in the message, while $0003 is the sum from before the change.
    storedData(table("BB"))[0] = 9;
    expectDialogue({{"dir /v",
                     ContainsRegex("^Invalid node found: Table\\[BB\\] TID:0x5001.*\n"
                                   "  TBL Checksum is:\\$0003 - Expecting:\\$000c\n"),
                     2}});
}

TEST(Tables, CnChoosesThePartitionThatIsListed)
{
    // The configuration counts partitions from 0 and cn counts them from 1, so SECOND, placed in
    // partition 1, shows up only after "cn 2". ft prints the number counted from 0.
    loadConfiguration(R"(
        partitions 2
        partition 1
        table SECOND size=1 capacity=1
        global
        table SHARED size=1 capacity=1
    )");
    expectDialogue({
        {"cn", "Current partition: 1 of 2 partitions\n"},
        {"dir", ContainsRegex("^Global Tables:\n.*SHARED.*\nVelmoris Partition:1\n")},
        {"dir", Not(HasSubstr("SECOND"))},
        {"cn 3", "Selected partition (3) is out of range: 1 - 2\n", 3},
        {"cn abc", "CN: 'abc' is not a valid integer value.\n", 12},
        {"cn 2", "Selecting partition 2\n"},
        {"dir", HasSubstr("SECOND")},
        {"ft second", HasSubstr(" Partition:1\n")},
        {"ft shared", HasSubstr(" Partition:GLOBAL\n")},
        {"dir /v", "All tables on node 2 are OK\nGlobal tables are also OK\n"},
    });
}

TEST(Files, AreShownAsBytesOrAsTextOnTheSessionsTerminal)
{
    const Board board;
    loadConfiguration();
    // The file has 84 bytes: five full rows of 16 and a last row of four. Those four take 12
    // columns, and 39 blanks bring the text to column 51, where it also stands in a full row.
    // Shown as text, the 80 characters break after 79.
    putFile("/ram/a.txt", "one\n" + std::string(80, 'x'));
    expectDialogue({
        {"df /ram/a.txt", ContainsRegex("^ 6f 6e 65 0a 78 78 78 78  78 .*\n 78 78 78 78 {39}xxxx\n$")},
        {"df /t /ram/a.txt", "one\n\n" + std::string(79, 'x') + "\nx\n\n\n"},
        {"df /ram/none", StartsWith("ERROR: Cannot open file '/ram/none': ("), 10},
        {"df /ram", StartsWith("ERROR: Cannot read file '/ram': ("), 10},
        {"df /x /ram/a.txt", StartsWith("ERROR: Invalid format 'X', must be T or B\n"), 1},
        {"df t /ram/a.txt", StartsWith("ERROR: Parameter parse error\n"), 1},
        {"df other", "ERROR: DBMR (J758) File system not present\n", 11},
        {"ls -l /ram", ContainsRegex("^Current dir:.*84.*a.txt")},
    });

    putFile("/ram/long", std::string(1'000'000, 'x'));
    const Peer silent(2);
    ShellSession session;
    // The first file is far too long to print in full, and the port never delivers anything
    // because its far end is silent. Ctrl-C has to end both a busy command and one that waits for
    // input.
    for (const char* endless : {"df /ram/long", "df /tyCo/2", "df /t /tyCo/2"}) {
        session.start(endless);
        session.terminal().typeAfter(100, "\x03");
        const Reply reply = session.finish();
        EXPECT_EQ(reply.value, 0) << endless;
        EXPECT_LT(reply.output.size(), 5000U) << endless;
    }
}

TEST(Files, OtherNamesAreReadThroughThePublishedFunctions)
{
    // Static, because the functions below are stored as plain function pointers, and a lambda that
    // captures cannot become one.
    static int linesLeft = 0;
    static bool closed = false;
    loadConfiguration();
    FileLookup& functions = *j758_find_lookup(kLookupSupplier);
    // The error is set to 7 even when the open succeeds, so the first two rows also show that df
    // goes by the pointer and not by the error. Each open starts the count again at 2.
    functions.open = +[](const char* name, const char*, int* error) -> void* {
        *error = 7;
        linesLeft = 2;
        return std::string_view(name) == "log" ? &linesLeft : nullptr;
    };
    functions.readLine =
        +[](char* buffer, int, void*) { return linesLeft-- > 0 ? std::strcpy(buffer, "hi") : nullptr; };
    // Stores one byte and returns the lowered count: 1 on the first call, then 0, which ends the
    // file. That is why a single 41 is printed.
    functions.read = +[](void* buffer, int, int, void*) { return *static_cast<char*>(buffer) = 'A', --linesLeft; };
    functions.close = +[](void*) { return int{closed = true}; };
    expectDialogue({
        {"df /t log", "hi\nhi\n\n\n"},
        {"df log", ContainsRegex("^ 41 +A\n$")},
        {"df other", "ERROR: Cannot open DBMR file 'other' (DBMR Error:7)\n", 12},
    });
    EXPECT_TRUE(closed);
}

TEST(ErrorLog, IsPrintedRepairedAndCleared)
{
    loadConfiguration();
    systemState() = kStateRedundant | kStateActive | kStateDisabled;
    // Taken before anything is logged. The last row of the test expects the same output, so
    // clearing the log must give back the memory that the entries took.
    const std::string heapBefore = runCommand("qr /n").output;
    _kernel_error_log("first");
    _kernel_error_log("second");
    // Stops short of the last value because that one changes: YES in the first listing, NO by the
    // time "el /p" runs.
    const std::string states = "    Redundant CCU    YES\n    Standby CCU      NO\n    Active CCU       YES\n"
                               "    Service Mode     NO\n    Sys Service Mode NO\n    Disabled         ";

    // The last record now points to itself, so a walk along the links would never reach an end.
    // The listing must still print each message once and stop.
    kernel_error_rec* last = fromAddress<kernel_error_rec>(systemPointer(kSysErrorLog))->next->next;
    last->next = last;
    expectDialogue(AccessLevel::readOnly, {
                                              {"el", ContainsRegex(">first\n[^\n]*>second\n" + states + "YES\n$")},
                                              {"el /r", "Insufficient access rights for operation!\n", 1},
                                              invalidSwitch("el /W"),
                                          });
    // The second "el /f" prints nothing, which shows that the first left nothing to repair.
    // Clearing comes after the repair.
    expectDialogue({
        {"el /f", "Error log repaired - allocated NVRAM memory may have been lost\n"},
        {"el /f", ""},
        {"el /R", ""},
        {"el /p", states + "NO\n"},
        {"qr /n", heapBefore},
    });
}

TEST(ErrorLog, TheLoggerTableIsListedFromItsOldestEntry)
{
    struct Logger {
        vr_ring_header ring;
        be16 unused;
        char entries[3][74];
    };
    loadConfiguration();
    expectDialogue({{"el /w", "Logger table ('VRLOGGER') not found\n"}});
    // The slots hold b, c and a, and the listing starts at slot 2 and wraps round to slots 0 and
    // 1, which gives a, b, c.
    loadConfiguration("", {tableOf("VRLOGGER", std::vector<Logger>{{{3, 3, 2, 0}, 0, {"b", "c", "a"}}})});
    expectDialogue({{"el /w", "  1) a\n  2) b\n  3) c\n"}});
}

TEST(SystemInformation, DescribesTheBoardAndTheConfiguration)
{
    const Board board;
    // The first DeviceName stands outside any section and must be passed over in favour of the one
    // under [General]. The mixed line ends check that no carriage return reaches the output.
    const std::string ini = "DeviceName=no\n[General]\r\nName=x\r\nDeviceName=Sub 12\r\n";
    DeviceDescription device{};
    // At 70 characters the description is too long for one line, and it is broken at its blank,
    // which stays on the first line. The rest is indented by 17, the width of "    Description: ".
    setText(device.description, std::string(37, 'a') + " " + std::string(32, 'b'));
    setText(device.serialNumber, "SN-7");
    loadConfiguration(
        "", {tableOf("CFGDVINI", std::vector(ini.begin(), ini.end())), tableOf("CFG_WDL", std::vector{device})});

    const Reply reply = runCommand("si");
    for (const std::string& text : std::initializer_list<std::string>{
             "\nPhysical RAM............................ 0x00000000 Size: 1024M Bytes\n",
             "\nNVRAM Region............................ 0x50010000 Size: ",
             "\nBoard ID................................ KORVA\n",
             "\n    User Flag:   'USED'\n    Config Type: KORVA\n    Device Name: Sub 12\n    Serial No:   SN-7\n",
             "\n    Description: " + std::string(37, 'a') + " \n" + std::string(17, ' ') + std::string(32, 'b') + "\n",
         })
        EXPECT_THAT(reply.output, HasSubstr(text));
    EXPECT_GT(runCommand("si /f").output.size(), reply.output.size());

    loadConfiguration("partitions 2");
    expectDialogue({{"si", HasSubstr("Multi-Partition KORVA: 2 Partitions\n    Config Name: ")}});
}

TEST(SystemInformation, ALongTextWithoutBlanksIsSplitAtAFixedColumn)
{
    // Each pair is a length and the number of characters expected on the first line: 60 still fits
    // whole, 61 to 80 are cut at 40, and 81 is cut at 50. The line end in the expected text makes
    // that number exact.
    for (const auto& [length, first] : {std::pair{60, 60}, {61, 40}, {80, 40}, {81, 50}}) {
        printSplit("L", std::string(length, 'x'));
        EXPECT_THAT(takeConsoleOutput(), StartsWith("L              : " + std::string(first, 'x') + "\n"));
    }
}

} // namespace
} // namespace korva::test
