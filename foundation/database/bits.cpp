#include "foundation/database/bits.h"

#include "foundation/database/checksums.h"
#include "foundation/database/ownership.h"
#include "foundation/database/table_data.h"
#include "foundation/support/guards.h"

#include <algorithm>
#include <type_traits>

namespace korva {

const std::uint8_t bit_mask[8] = {1, 2, 4, 8, 16, 32, 64, 128};

namespace {

constexpr std::uint32_t kWordBits = 32;

/// The caller's words decide the direction: constant ones are written to the table.
template <typename Word>
constexpr int kModeFor = std::is_const_v<Word> ? kDbWrite : kDbRead;

std::uint64_t bitsIn(const TID& tid, std::int32_t records)
{
    return isBitTable(tid.control) ? std::max(records, 0) : dataSize(tid.control, records, tid.record_size) * 8;
}

db_status checkBitsUpTo(const TID& tid, std::uint64_t last, int mode)
{
    if (last >= bitsIn(tid, tid.max_records))
        return DB_RECORD_RANGE;
    const std::uint32_t record = isBitTable(tid.control) ? last : 0;
    if (const db_status status = checkRequest({&tid, record, record, 0, mode}))
        return status;
    return liveData(tid).empty() ? DB_NOT_VALID : DB_OK;
}

db_status readIndex(const TID& index, std::uint32_t first, std::uint32_t count, std::span<const be32>& entries)
{
    const auto data = liveData(index);
    if (count == 0 || (std::uint64_t{first} + count) * sizeof(be32) > data.size())
        return DB_RECORD_RANGE;
    entries = {reinterpret_cast<const be32*>(data.data()) + first, count};
    return checkRequest({&index, first, first + count - 1});
}

void moveBit(std::uint8_t* data, std::uint32_t bit, std::uint32_t* words, std::uint32_t i)
{
    std::uint32_t& word = words[i / kWordBits];
    if (i % kWordBits == 0)
        word = 0;
    word |= static_cast<std::uint32_t>(bit_control(kTestBit, data, bit)) << i % kWordBits;
}

void moveBit(std::uint8_t* data, std::uint32_t bit, const std::uint32_t* words, std::uint32_t i)
{
    bit_control(words[i / kWordBits] >> i % kWordBits & 1 ? kSetBit : kClearBit, data, bit);
}

/// The bits live where `db_data` keeps the records: in the RAM copy of a configuration table. The checksums cover
/// the stored data, so they follow only a change made there.
void renewChecksumsAfter(TID& tid, const std::uint8_t* data)
{
    if (data == tid.db_addr)
        renewChecksums(tid);
}

template <typename Word>
db_status moveRun(TID& tid, std::uint32_t first, std::uint32_t count, Word* words)
{
    const PreemptionOff exclusive;
    if (const db_status status = checkBitsUpTo(tid, std::uint64_t{first} + count, kModeFor<Word>))
        return status;
    std::uint8_t* data = liveData(tid).data();
    for (std::uint32_t i = 0; i < count; ++i)
        moveBit(data, first + i, words, i);
    if (kModeFor<Word> == kDbWrite)
        renewChecksumsAfter(tid, data);
    return DB_OK;
}

template <typename Word>
db_status moveIndexed(const TID& index, TID& tid, std::uint32_t first, std::uint32_t count, Word* words)
{
    const PreemptionOff exclusive;
    std::span<const be32> entries;
    if (const db_status status = readIndex(index, first, count, entries))
        return status;
    if (const db_status status = checkBitsUpTo(tid, 0, kModeFor<Word>))
        return status;

    const RecordLimit limit = recordLimit(tid);
    const std::uint64_t bits = bitsIn(tid, std::min(limit.records, tid.max_records.value()));
    std::uint8_t* data = liveData(tid).data();
    std::uint32_t moved = 0;
    for (; moved < count && entries[moved] < bits; ++moved)
        moveBit(data, entries[moved], words, moved);
    if (kModeFor<Word> == kDbWrite)
        renewChecksumsAfter(tid, data);
    return moved == count ? DB_OK : limit.beyond;
}

} // namespace

db_status get_bits(TID* tid, std::uint32_t first, std::uint32_t count, std::uint32_t* words)
{
    return moveRun(*tid, first, count, words);
}

db_status put_bits(TID* tid, std::uint32_t first, std::uint32_t count, const std::uint32_t* words)
{
    return moveRun(*tid, first, count, words);
}

db_status mget_bits(TID* index, TID* tid, std::uint32_t first, std::uint32_t count, std::uint32_t* words)
{
    return moveIndexed(*index, *tid, first, count, words);
}

db_status mput_bits(TID* index, TID* tid, std::uint32_t first, std::uint32_t count, const std::uint32_t* words)
{
    return moveIndexed(*index, *tid, first, count, words);
}

int bit_access(int type, TID* index, TID* tid, std::uint32_t n)
{
    const PreemptionOff exclusive;
    if (index) {
        std::span<const be32> entry;
        if (const db_status status = readIndex(*index, n, 1, entry))
            return status;
        n = entry.front();
    }
    const bool writing = type == kClearBit || type == kSetBit || type == kToggleBit;
    if (const db_status status = checkBitsUpTo(*tid, n, writing ? kDbWrite : kDbRead))
        return status;
    std::uint8_t* data = liveData(*tid).data();
    const int before = bit_control(type, data, n);
    if (writing)
        renewChecksumsAfter(*tid, data);
    return before;
}

int bit_control(int type, void* data, std::uint32_t n)
{
    std::uint8_t& byte = static_cast<std::uint8_t*>(data)[n / 8];
    const std::uint8_t mask = bit_mask[n % 8];
    const bool before = (byte & mask) != 0;
    if (type == kToggleBit || type == (before ? kClearBit : kSetBit))
        byte ^= mask;
    return before;
}

} // namespace korva
