/*
 * Checks how records and bits are read, written, searched and locked. Tests on tables load a
 * configuration first, then find or create a TID and compare statuses, raw bytes and checksums.
 * Rights depend on the calling process: once ownElsewhere has given a table away, the test's own
 * task is an outsider to it. Bytes are compared through storedData, which shows the stored area,
 * while db_data may work on a copy in RAM.
 */
#include "foundation/config/config_memory.h"
#include "foundation/database/bits.h"
#include "foundation/database/checksums.h"
#include "foundation/database/copying.h"
#include "foundation/database/ownership.h"
#include "foundation/database/table_data.h"
#include "tests/foundation/database_fixture.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"

#include <algorithm>

using namespace korva;
using namespace korva::test;
using testing::ElementsAre;

namespace {

// A record takes four bytes, three for the name and one for the age. Four of the six possible
// records are valid.
constexpr char kPeople[] = R"(
    table PEOPLE elements capacity=6 in-place
        field name text[3]
        field age u8
        record Ann 30
        record Bob 40
        record Cyd 30
        record Dee 50
)";

// Moves one whole record through a single zero word, so a write clears the record. Records must
// not exceed four bytes.
db_status access(int mode, TID* tid, std::int32_t record)
{
    be32 word = 0;
    return db_data(mode, tid, record, record, kWholeRecord, &word);
}

/// Gives a table to a process that has ended, after it has set a lock.
void ownElsewhere(TID* tid, std::uint16_t lock = 0)
{
    runProcess("OWNR", 100, [=] { EXPECT_EQ(lock_table(tid, lock), DB_OK); });
}

TID* createBits(std::int32_t count, std::uint16_t control = RAM_TBL)
{
    TID* tid = nullptr;
    EXPECT_EQ(create_table(nullptr, count, 1, control | BIT_TABLE, "BITS", &tid), DB_OK);
    return tid;
}

TEST(Records, MoveByElementWithinTheirRange)
{
    loadConfiguration(kPeople);
    TID* tid = tableNamed("PEOPLE");
    std::uint8_t ages[] = {41, 31, 0, 0, 0};
    // Mode 7 writes here: 41 and 31 replace the ages of records 1 and 2, and the read up to the
    // last record adds Dee's 50.
    EXPECT_EQ(db_data(7, tid, 1, 2, 1, ages), 0);
    EXPECT_EQ(db_data(kDbRead, tid, 1, kLastRecord, 1, ages), 0);
    EXPECT_THAT(ages, ElementsAre(41, 31, 50, 0, 0));
    char names[7] = {};
    EXPECT_EQ(db_data(kDbRead, tid, 0, 1, 0, names), 0);
    // Elements of successive records are packed without gaps, so two names fill six bytes and the
    // seventh stays as terminator.
    EXPECT_STREQ(names, "AnnBob");
    void* place = nullptr;
    EXPECT_EQ(db_data(kDbLocate, tid, 0, 3, 1, &place), 0);
    // Record 3 starts at byte 12 and its age follows the three bytes of the name, at 15.
    EXPECT_EQ(place, tid->db_addr + 15);

    // Record 6 is the first beyond the capacity. Status 4 also covers a reversed range, while an
    // element that does not exist gives 2.
    EXPECT_EQ(db_data(kDbRead, tid, 0, 6, 0, names), 4);
    EXPECT_EQ(db_data(kDbRead, tid, 2, 1, 0, names), 4);
    EXPECT_EQ(db_data(kDbRead, tid, -2, 1, 0, names), 4);
    EXPECT_EQ(db_data(kDbRead, tid, 0, 0, 2, names), 2);
    EXPECT_EQ(set_records(tid, 7), 4);
    EXPECT_EQ(set_records(tid, -1), 4);
    // Sixteen bits fill two bytes, so record 2 lies outside the data although it is below the bit
    // count.
    EXPECT_EQ(access(kDbWrite, createBits(16), 2), 4);
}

TEST(Records, OfTheConfigurationAreUsedInTheRamCopy)
{
    loadConfiguration(describeWords("COPIED", {1}) + describeWords("STAYS in-place", {1}));
    for (const char* name : {"COPIED", "STAYS"})
        EXPECT_EQ(access(kDbWrite, tableNamed(name), 0), 0);
    // The write reached the RAM copy only: the stored word is still 1. The in-place table has no
    // such copy, so its stored word changes.
    EXPECT_THAT(wordsOf("COPIED"), ElementsAre(0));
    EXPECT_THAT(storedData(*tableNamed("COPIED")), ElementsAre(0, 0, 0, 1));
    EXPECT_THAT(storedData(*tableNamed("STAYS")), ElementsAre(0, 0, 0, 0));
}

TEST(Records, BitFieldsMoveAsShiftedWords)
{
    loadConfiguration();
    // After the count come two words per element. The high bit of the first marks the second as a
    // mask, so element 0 is the bits 0x0FF0 and element 1 has no bits at all.
    static const be16 definition[] = {2, 0x8000, 0x0FF0, 0x8000, 0};
    TID* tid = nullptr;
    create_table(reinterpret_cast<const RecordDefinition*>(definition), 1, 4, RAM_TBL | MULTI_ELEMENT, "FLAGS", &tid);
    be32& record = *locateRecord<be32>(tid) = 0xA5F0;
    be32 field = 0;
    db_data(kDbRead, tid, 0, 0, 0, &field);
    // 0xA5F0 & 0x0FF0 is 0x05F0, shifted down by four to 0x5F.
    EXPECT_EQ(field, 0x5FU);
    field = 0x112;
    db_data(kDbWrite, tid, 0, 0, 0, &field);
    db_data(kDbWrite, tid, 0, 0, 1, &field);
    // 0x112 shifts up to 0x1120 and the mask keeps 0x0120; the bits outside stay, giving 0xA120.
    // Writing the element with the empty mask changes nothing.
    EXPECT_EQ(record, 0xA120U);
}

TEST(Records, AreSearchedInBothDirections)
{
    loadConfiguration(kPeople);
    TID* tid = tableNamed("PEOPLE");
    // The start is passed by value and find_record replaces it with the number of the record
    // found.
    const auto search = [tid](std::uint8_t age, std::int32_t from) {
        char found[4] = {};
        const db_status status = find_record(tid, 1, &age, &from, found);
        return status == DB_OK ? std::to_string(from) + std::string(found, 3) : std::to_string(status);
    };
    EXPECT_EQ(search(30, 1), "2Cyd");
    // A negative start searches downwards: from -1 it reaches Ann at 0, while from -2 it does not
    // reach Dee at 3.
    EXPECT_EQ(search(30, -1), "0Ann");
    EXPECT_EQ(search(50, -2), "4");
    // This start has no positive counterpart in 32 bits, so it cannot simply be negated.
    EXPECT_EQ(search(30, INT32_MIN), "4");
    ownElsewhere(tid);
    EXPECT_EQ(search(0, 0), "8");
}

TEST(Ownership, DecidesWhatOthersMayDo)
{
    loadConfiguration();
    // An outsider may read and write an unlocked table, only read a read-only one, and do neither
    // with an exclusive one. There the lock is reported before the question whether the record is
    // valid.
    const struct {
        const char* name;
        std::uint16_t lock;
        db_status read, write, readInvalid;
    } cases[] = {{"OPEN", 0, 0, 0, 8}, {"READONLY", READ_ONLY_FLAG, 0, 32, 8}, {"CLOSED", EXCLUSIVE_FLAG, 16, 16, 16}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        TID* tid = createWords(expected.name, RAM_TBL, 2, {1});
        ownElsewhere(tid, expected.lock);
        EXPECT_EQ(access(kDbRead, tid, 0), expected.read);
        EXPECT_EQ(access(kDbWrite, tid, 0), expected.write);
        EXPECT_EQ(bit_access(kClearBit, nullptr, tid, 0), expected.write);
        // Record 1 is within the capacity of two, but only one record is valid.
        EXPECT_EQ(access(kDbRead, tid, 1), expected.readInvalid);
        // Changing the record count, owner or locks is refused to outsiders whatever the lock.
        EXPECT_THAT((std::array{set_records(tid, 0), assign_table(tid, Pid::none), lock_table(tid, READ_ONLY_FLAG),
                                unlock_table(tid, READ_ONLY_FLAG)}),
                    testing::Each(DB_REFUSED));
    }
}

TEST(Ownership, TheOwnerWritesThroughItsLocksAndTheChecksumsFollow)
{
    loadConfiguration();
    TID* tid = createWords("MINE", NVRAM_TBL | CHECKSUM_FLAG, 3, {1, 2});
    runProcess("OWNR", 100, [tid] {
        lock_table(tid, READ_ONLY_FLAG);
        lock_table(tid, EXCLUSIVE_FLAG);
        // Both locks show at once: 32 for read-only plus 16 for exclusive.
        EXPECT_EQ(verify_table(tid), 48);
        EXPECT_EQ(access(kDbWrite, tid, 0), 0);
        EXPECT_EQ(set_records(tid, 3), 0);
        // The words 1 and 2 have become 0, 2 and 0, and the sum was kept up to date by the calls.
        EXPECT_EQ(tid->tbl_checksum, 2);
        EXPECT_EQ(tid->tid_checksum, tvx_checksum(tid, 48));
        unlock_table(tid, EXCLUSIVE_FLAG);
        EXPECT_EQ(verify_table(tid), 32);
        EXPECT_EQ(assign_table(tid, Pid::none), 0);
    });
    EXPECT_EQ(verify_table(tid), 0);
    *locateRecord<be32>(tid) = 9;
    EXPECT_EQ(verify_table(tid), DB_BAD_CHECKSUM);
    // The direct write bypassed the checksum. Verifying reports this and also stores the new sum,
    // 9 + 2.
    EXPECT_EQ(tid->tbl_checksum, 11);
}

TEST(Bits, MoveInRunsAcrossWords)
{
    loadConfiguration();
    TID* tid = createBits(40, NVRAM_TBL | CHECKSUM_FLAG);
    set_records(tid, 40);
    // Bits 0, 1, 31 and 32 of the run are set. Shifted by four they land on 4, 5, 35 and 36: 0x30
    // in byte 0 and 0x18 in byte 4.
    const std::uint32_t written[] = {0x80000003, 1};
    EXPECT_EQ(put_bits(tid, 4, 33, written), 0);
    EXPECT_THAT(storedData(*tid), ElementsAre(0x30, 0, 0, 0, 0x18));
    EXPECT_EQ(tid->tbl_checksum, 0x48);

    // Starting with all ones shows that the bits behind the run are cleared in the last word.
    std::uint32_t read[] = {~0U, ~0U};
    EXPECT_EQ(get_bits(tid, 4, 33, read), 0);
    EXPECT_THAT(read, ElementsAre(0x80000003, 1));
    // Start plus count must stay below 40: 39 passes, 40 gives 4.
    EXPECT_EQ(get_bits(tid, 32, 7, read), 0);
    EXPECT_EQ(get_bits(tid, 32, 8, read), 4);
    // In 32 bits this sum wraps to 1, which must not pass as a short run.
    EXPECT_EQ(get_bits(tid, 2, 0xFFFFFFFF, read), 4);
}

TEST(Bits, AreReachedSinglyAndThroughAnIndex)
{
    loadConfiguration();
    TID* tid = createBits(16);
    // Entries are bit numbers. Entry 1 leads to bit 2, entry 2 to bit 16 just outside the table,
    // and there is no entry 3.
    TID* index = createWords("INDEX", RAM_TBL, 3, {15, 2, 16});
    EXPECT_EQ(bit_access(kSetBit, index, tid, 1), 0);
    // The result is the state before the call, hence 1 for a bit already set.
    EXPECT_EQ(bit_access(kSetBit, nullptr, tid, 2), 1);
    EXPECT_EQ(bit_access(kToggleBit, nullptr, tid, 9), 0);
    EXPECT_EQ(bit_access(kTestBit, index, tid, 2), 4);
    EXPECT_EQ(bit_access(kTestBit, index, tid, 3), 4);
    EXPECT_THAT(storedData(*tid), ElementsAre(4, 2));

    std::uint32_t word = 1;
    // Bit 0 of the word goes to bit 15 and bit 1, a zero, to bit 2: byte 0 is cleared and byte 1
    // becomes 0x82.
    EXPECT_EQ(mput_bits(index, tid, 0, 2, &word), 0);
    EXPECT_THAT(storedData(*tid), ElementsAre(0, 0x82));
    word = ~0U;
    EXPECT_EQ(mget_bits(index, tid, 0, 3, &word), 4);
    // The third entry fails, but the word already holds the two bits before it and no leftover
    // ones.
    EXPECT_EQ(word, 1U);
    set_records(tid, 8);
    ownElsewhere(tid);
    // Bit 15 is now beyond the eight valid ones, which an outsider may not read.
    EXPECT_EQ(mget_bits(index, tid, 0, 1, &word), 8);
}

TEST(Bits, AndSearchesReachTheRecordsThatDbDataReaches)
{
    loadConfiguration(describeWords("COPIED elements", {0, 7}) + describeWords("INDEX", {0}));
    TID* tid = tableNamed("COPIED");
    std::uint8_t record[] = {0x81, 0x42, 0, 0};
    ASSERT_EQ(db_data(kDbWrite, tid, 0, 0, kWholeRecord, record), 0);
    std::uint32_t word = 0;
    EXPECT_EQ(get_bits(tid, 0, 16, &word), 0);
    // Bits count from the lowest of each byte, so byte 0 supplies the low half.
    EXPECT_EQ(word, 0x4281U);

    const std::uint32_t one = 1;
    EXPECT_EQ(put_bits(tid, 59, 1, &one), 0);
    EXPECT_EQ(bit_access(kToggleBit, nullptr, tid, 8), 0);
    be32 entry = 62;
    ASSERT_EQ(db_data(kDbWrite, tableNamed("INDEX"), 0, 0, kWholeRecord, &entry), 0);
    EXPECT_EQ(mput_bits(tableNamed("INDEX"), tid, 0, 1, &one), 0);
    // Bit 59 adds 8 and bit 62 adds 0x40 to the last byte, 7, giving 0x4F. Toggling bit 8 turns
    // 0x42 into 0x43.
    EXPECT_THAT(wordsOf("COPIED"), ElementsAre(0x81430000, 0x4F));

    std::int32_t found = 0;
    const be32 key = 0x4F;
    EXPECT_EQ(find_record(tid, 0, &key, &found, record), 0);
    EXPECT_EQ(found, 1);
    // The configuration itself stays as it was loaded.
    EXPECT_THAT(storedData(*tid), ElementsAre(0, 0, 0, 0, 0, 0, 0, 7));
}

TEST(Copying, ClearsInTurnsAndComparesUnsigned)
{
    // One byte more than is cleared, to show that clearing stops in time.
    std::vector<std::uint8_t> bytes(0x20002, 1);
    EXPECT_EQ(ticksTakenBy([&] { clr_mem(bytes.data(), 0x20001); }), 2U);
    EXPECT_EQ(std::ranges::count(bytes, 1), 1);
    // 0xFF - 0x01 as unsigned bytes; signed ones would give -2.
    EXPECT_EQ(cmpmem("a\xFF", "a\x01", 2), 254);
    EXPECT_EQ(cmpmem("ab", "ac", 1), 0);
}

} // namespace
