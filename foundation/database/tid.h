/// The identifier of a database table, as configuration memory and configuration files hold it.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/support/address.h"

#include <cstdint>

namespace korva {

// The control word.
constexpr std::uint16_t CHECKSUM_FLAG = 0x0001; ///< `tbl_checksum` follows every write.
constexpr std::uint16_t kElementKindMask = 0x000E;
constexpr std::uint16_t SINGLE_ELEMENT = 0x0000;
constexpr std::uint16_t MULTI_ELEMENT = 0x0002;
constexpr std::uint16_t BIT_TABLE = 0x0004;
constexpr std::uint16_t kStorageMask = 0x0070;
constexpr std::uint16_t EPROM_TBL = 0x0000; ///< The creator supplies the data.
constexpr std::uint16_t NVRAM_TBL = 0x0010;
constexpr std::uint16_t RAM_TBL = 0x0020;
constexpr std::uint16_t GLOBAL_TBL = 0x0040; ///< With one of the two above: seen by every partition.
constexpr std::uint16_t READ_ONLY_FLAG = 0x0080;
constexpr std::uint16_t EXCLUSIVE_FLAG = 0x0100;
constexpr std::uint16_t kPartitionMask = 0x0E00;
constexpr std::uint16_t TBL_CSUM_CALCULATED = 0x4000; ///< `tbl_checksum` covers the whole data area.
constexpr std::uint16_t USE_DATA_IN_NVRAM = 0x8000;   ///< The RAM copy of the configuration is not used.

/// The partition field of the tables of the global tree.
constexpr int kGlobalPartition = 7;

/// One element of a record.
struct ElementDefinition {
    static constexpr std::uint16_t kBitField = 0x8000;

    be16 offset; ///< With `kBitField`: of the 32-bit word that holds the field.
    sbe16 size;  ///< With `kBitField`: the field's mask.
};

/// Followed by that many `ElementDefinition`.
struct RecordDefinition {
    be16 elementCount;
};

struct TID {
    Ptr32<TID> parent_node;
    Ptr32<TID> lesser_node;
    Ptr32<TID> greater_node;
    char table_name[8]; ///< In upper case; without a terminator when full.
    Ptr32<std::uint8_t> db_addr;
    Ptr32<const RecordDefinition> record_def;
    sbe32 max_records; ///< Bits, in a bit table.
    sbe32 valid_records;
    BigEndian<Pid> owner;
    be16 record_size;
    be16 elements;
    be16 control;
    be16 tbl_checksum;
    be16 tid_checksum; ///< `tvx_checksum` of all that precedes it.
};
static_assert(sizeof(TID) == 50);

/// 0, or flags that combine.
using db_status = int;
constexpr db_status DB_OK = 0;
constexpr db_status DB_ELEMENT_RANGE = 0x0002;
constexpr db_status DB_RECORD_RANGE = 0x0004;
constexpr db_status DB_NOT_VALID = 0x0008;
constexpr db_status DB_EXCLUSIVE = 0x0010;
constexpr db_status DB_READ_ONLY = 0x0020;
constexpr db_status DB_REFUSED = 0x0040;
constexpr db_status DB_BAD_AREA = 0x0080;
constexpr db_status DB_NO_MEMORY = 0x0800;
constexpr db_status DB_BAD_CHECKSUM = 0x1000;
constexpr db_status DB_EXISTS = 0x2000;
constexpr db_status DB_NO_RECORD_DEF = 0x4000;
constexpr db_status DB_NOT_FOUND = 0x8000;

/// The 16-bit sum of the bytes.
std::uint16_t tvx_checksum(const void* data, std::uint32_t length);

} // namespace korva
