/// Keeping and verifying the two checksums of every table.
///
/// `tbl_checksum` covers the stored data: all of it in a configuration table (`TBL_CSUM_CALCULATED`), otherwise the
/// valid records.
#pragma once

#include "foundation/database/tid.h"

#include <cstdint>

namespace korva {

bool hasConfigurationChecksum(const TID& tid);
/// What the two checksums should be.
std::uint16_t expectedTidChecksum(const TID& tid);
std::uint16_t expectedDataChecksum(const TID& tid);
/// Ends every change of an identifier.
void renewTidChecksum(TID& tid);
/// Ends every change of the stored data or of the number of valid records.
void renewChecksums(TID& tid);

/// Renews the checksums of an unlocked table with `CHECKSUM_FLAG`; `DB_BAD_CHECKSUM` says that this was needed.
db_status verify_table(TID* tid);
/// Renews both checksums of any table, as after a write in place. Returns 0.
int J581_UpdateTblCSums(TID* tid);

// Why a table's data cannot be verified.
constexpr int kRunTimeTable = -1;
constexpr int kRunTimeTableOfPartitions = -2;
constexpr int kDataStaysInNvram = -3;
constexpr int kNoData = -4;
constexpr int kDataBelowConfiguration = -5;
constexpr int kDataBeyondConfiguration = -6;

/// The number of bytes at `db_addr` that verification sums, or one of the causes.
int J581_DataTblSize(const TID* tid);
/// Gives every configuration table its checksum. 1, or 0 for a single partition without tables.
int J581_GenerateTableCSum(int verbose);

/// 1 when every tree, or the one below `tid`, is valid, else 0. A count that was changed without its checksum is
/// accepted and mended.
int J581_VerifyDatabase();
int J581_VerifyTidChecksum(TID* tid);
/// The first table that a verification refused, or null; it is then forgotten.
TID* J581_VerifyTidChecksumGetInvTID();

} // namespace korva
