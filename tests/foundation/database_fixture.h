/// What the tests of the configuration services and of the database share.
#pragma once

#include "foundation/database/records.h"
#include "foundation/database/tables.h"
#include "tests/support/configuration.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korva::test {

inline korva::TID* tableNamed(const char* name)
{
    korva::TID* tid = nullptr;
    korva::find_table(name, &tid);
    if (!tid)
        throw std::runtime_error(std::string("no table ") + name);
    return tid;
}

inline bool hasTable(const char* name)
{
    korva::TID* tid = nullptr;
    return korva::find_table(name, &tid) != korva::DB_NOT_FOUND;
}

/// Creates a table of 32-bit records, of which the given ones are valid.
inline korva::TID* createWords(const char* name, std::uint16_t control, std::int32_t capacity,
                               std::vector<korva::be32> words = {})
{
    korva::TID* tid = nullptr;
    EXPECT_EQ(korva::create_table(nullptr, capacity, sizeof(korva::be32), control, name, &tid), korva::DB_OK);
    if (!words.empty()) {
        EXPECT_EQ(korva::db_data(korva::kDbWrite, tid, 0, words.size() - 1, korva::kWholeRecord, words.data()), 0);
        EXPECT_EQ(korva::set_records(tid, words.size()), korva::DB_OK);
    }
    return tid;
}

/// The valid records of such a table.
inline std::vector<std::uint32_t> wordsOf(const char* name)
{
    const auto records = korva::tableRecords<korva::be32>(name);
    return {records.begin(), records.end()};
}

/// The description of such a table.
inline std::string describeWords(const std::string& nameAndOptions, const std::vector<std::uint32_t>& words)
{
    std::string text = "table " + nameAndOptions + "\nfield value u32\n";
    for (const std::uint32_t word : words)
        text += "record " + std::to_string(word) + "\n";
    return text;
}

} // namespace korva::test
