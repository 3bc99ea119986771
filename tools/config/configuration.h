/// Builds configuration images. Shares no code with the module, so that each checks the other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace make_config {

using Bytes = std::vector<std::uint8_t>;

/// What everything here throws; the text is meant for the user.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a table goes, beside a partition's number.
constexpr int kGlobal = -1; ///< With a single partition, that one.
constexpr int kEveryPartition = -2;

struct Element {
    std::uint16_t offset;
    std::uint16_t size;
};

struct Table {
    std::string name;
    std::uint32_t recordSize = 0;
    Bytes records{}; ///< The valid ones.
    int partition = 0;
    std::uint32_t capacity = 0;      ///< 0: as many as there are.
    std::uint32_t bits = 0;          ///< Makes it a bit table of that many bits.
    std::vector<Element> elements{}; ///< Makes it a multi-element table.
    bool checksum = false;           ///< The database follows every write with a checksum.
    bool inPlace = false;            ///< It is used in configuration memory, not in the RAM copy.
    std::string origin{};            ///< Where it was described, such as "device.cfg:12"; empty for one made in code.
};

struct Configuration {
    std::string name = "UNNAMED";
    std::string nameOrigin{}; ///< Where the name was given, as for a table.
    std::uint32_t version = 1;
    std::uint32_t date = 2020 << 16 | 1 << 8 | 1; ///< year << 16 | month << 8 | day
    std::uint32_t time = 0;                       ///< hour << 16 | minute << 8 | second
    int partitions = 0;                           ///< 0: the single-partition form.
    std::vector<Table> tables;
    std::vector<std::filesystem::path> files{}; ///< That were read, the description first.
};

/// The language is described in docs/formats/configuration.md. A text includes files relative to `directory`.
Configuration parseDescription(std::string_view text, const std::filesystem::path& directory = ".");
Configuration readDescription(const std::filesystem::path& file);

/// Where an image belongs.
constexpr std::uint32_t kLoadAddress = 0x50010000;

Bytes buildImage(const Configuration& configuration);
/// S3 records and a closing S9.
std::string toSRecords(const Bytes& image);

} // namespace make_config
