#include "foundation/config/config_memory.h"
#include "foundation/config/header_listing.h"
#include "foundation/config/partitions.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "monitor/commands/system_information.h"
#include "os/io.h"

#include <algorithm>

namespace korva {
namespace {

constexpr int kLongestDeviceName = 1024;
constexpr std::size_t kLongestUnsplit = 60;
constexpr std::size_t kLongestEvenSplit = 80;
constexpr std::size_t kSplitLeeway = 5;
constexpr std::string_view kLineEnds = "\r\n";

std::size_t firstPartLength(std::string_view text)
{
    if (text.size() <= kLongestUnsplit)
        return text.size();
    const std::size_t middle = text.size() <= kLongestEvenSplit ? 40 : 50;
    for (std::size_t i = middle - kSplitLeeway; i < middle + kSplitLeeway; ++i)
        if (static_cast<unsigned char>(text[i]) <= ' ')
            return i + 1;
    return middle;
}

const TID* tableNamed(const char* name)
{
    TID* tid = nullptr;
    return find_table(name, &tid) == DB_OK ? tid : nullptr;
}

std::string_view validText(const TID& table)
{
    const auto data = liveData(table);
    const auto size =
        std::min<std::uint64_t>(data.size(), dataSize(table.control, table.valid_records, table.record_size));
    return {reinterpret_cast<const char*>(data.data()), static_cast<std::size_t>(size)};
}

void printHeaderSignature(const HeaderStart& header, const HeaderEnd& end)
{
    const Date& date = header.create_date;
    const Time& time = header.create_time;
    os::printf("    Date:        %4d.%02d.%02d %02d:%02d:%02d\n", date.year.value(), date.month, date.day, time.hour,
               time.minute, time.second);
    os::printf("    Seq No:      %d\n", static_cast<std::int32_t>(end.config_version));
    os::printf("    Static CRC:  0x%08X\n", end.static_crc.value());
    os::printf("    User Flag:   '%.4s'\n", header.userflag);
    if (cfg_IsSingleNode)
        os::puts("    Config Type: KORVA");
    else
        os::printf("    Config Type: Multi-Partition KORVA: %d Partition%s\n", header.partition_count,
                   header.partition_count == 1 ? "" : "s");
}

} // namespace

void printSplit(const char* label, std::string_view text)
{
    const std::size_t first = firstPartLength(text);
    os::printf("%-15s: %.*s\n", label, static_cast<int>(first), text.data());
    if (first < text.size())
        os::printf("%-15s  %.*s\n", " ", static_cast<int>(text.size() - first), &text[first]);
}

const DeviceDescription* getWdlTable()
{
    const TID* table = tableNamed("CFG_WDL");
    const auto data = table ? liveData(*table) : std::span<std::uint8_t>();
    return data.size() >= sizeof(DeviceDescription) ? reinterpret_cast<const DeviceDescription*>(data.data()) : nullptr;
}

char* korvaGetCFGDVINIValue(const TID* table, const char* section, const char* key, char* buffer, int size)
{
    const std::string_view text = validText(*table);
    const std::size_t heading = text.find(section);
    if (heading == std::string_view::npos)
        return nullptr;

    const std::string prefix = std::string(key) + '=';
    std::size_t start = heading + std::string_view(section).size();
    while ((start = text.find_first_not_of(kLineEnds, start)) != std::string_view::npos) {
        const std::string_view line = text.substr(start, text.find_first_of(kLineEnds, start) - start);
        if (line.starts_with(prefix)) {
            setText({buffer, static_cast<std::size_t>(size) + 1}, line.substr(prefix.size()));
            return buffer[0] != '\0' ? buffer : nullptr;
        }
        start += line.size();
    }
    return nullptr;
}

char* getDeviceName(char* buffer, int size)
{
    const TID* table = tableNamed("CFGDVINI");
    return table ? korvaGetCFGDVINIValue(table, "[General]", "DeviceName", buffer, size) : nullptr;
}

void print_config_signature(bool full)
{
    const HeaderStart& header = baseHeader();
    os::puts("Configuration Signature:");
    printHeaderSignature(header, cfg_IsSingleNode ? fromAddress<nvhead>(kConfigBase)->end
                                                  : fromAddress<multinode_nvhead>(kConfigBase)->end);

    if (char name[kLongestDeviceName + 1]; getDeviceName(name, kLongestDeviceName))
        printSplit("    Device Name", name);
    else
        os::printf("    Config Name: %.16s\n", header.cfg_name);

    if (const DeviceDescription* device = getWdlTable()) {
        os::printf("    Serial No:   %.34s\n", device->serialNumber);
        printSplit("    Description", fieldText(device->description));
    }
    if (header.cfg_flags & kClearedAtStart)
        os::puts("\n    ** NOTICE: A data table has been modified. Reboot to commit change.");
    if (full) {
        os::puts("");
        J592_PrintConfigHeader(0);
    }
}

} // namespace korva
