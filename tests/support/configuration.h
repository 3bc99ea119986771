/// Puts a configuration into configuration memory, and has the database ready as after start-up:
///
///     loadConfiguration();                   // one partition, no tables yet
///     loadConfiguration("partitions 5");
///     loadConfiguration(R"(
///         table PORTS size=16 capacity=8     # both optional
///             field number u16               # u8 u16 u32 i8 i16 i32 f32 f64, arrays such as u16[4]
///             pad 2
///             field name text[4]             # also bytes[4], given in hexadecimal
///             field baud u32 at=12 default=9600
///             record 0 "COM0"
///             record name="COM1" number=1 baud=0x4B00
///             records 3 number=9
///     )");
///     loadConfiguration("partitions 2", {tableOf("POINTS", std::vector<Point>{a, b}, /*partition*/ 1)});
///
/// In a description, `partition 1`, `partition all` and `global` say where the tables after them go.
#pragma once

#include "tools/config/configuration.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace korva::test {

/// A table of records that are laid out in C++.
template <typename Record>
make_config::Table tableOf(std::string name, const std::vector<Record>& records, int partition = 0)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(records.data());
    return {std::move(name), sizeof(Record), {bytes, bytes + records.size() * sizeof(Record)}, partition};
}

void loadConfiguration(std::string_view description = "", const std::vector<make_config::Table>& moreTables = {});
/// The same with examples/sample.cfg, and a description that adds to it.
void loadSampleConfiguration(std::string_view additions = "");

/// The image that `loadConfiguration` would load. `make_config::toSRecords` makes a configuration file of it.
make_config::Bytes configurationImage(std::string_view description = "",
                                      const std::vector<make_config::Table>& moreTables = {});
/// Copies an image into configuration memory, and does no more.
void placeImage(const make_config::Bytes& image);
/// Does to configuration memory what a restart does.
void restartConfiguration();

} // namespace korva::test
