#include "korva8360/version_report.h"

#include "foundation/support/text.h"
#include "foundation/upcalls.h"
#include "korva8360/version_probes.h"
#include "os/board.h"
#include "os/io.h"

#include <optional>
#include <string_view>

namespace korva {

char debugMsgs[2048];

namespace {

constexpr std::size_t kMaxHeadlineLength = 120;

void printIdentity()
{
    os::printf("AutoExtract version: %s - %.6s (%s - %s)\n", kBuild.version, kBuild.id, kBuild.date, kBuild.time);
}

std::optional<std::string_view> versionsTable()
{
    const std::uint8_t* start = nullptr;
    std::uint32_t size = 0;
    if (korvaTextTableInfoGet("VersionsTable", &start, &size) != 0)
        return std::nullopt;
    return fieldText({reinterpret_cast<const char*>(start), size});
}

void printLine(std::string_view text)
{
    os::printf("%.*s\n", static_cast<int>(text.size()), text.data());
}

std::string_view headline(std::string_view table)
{
    return table.substr(0, table.find_first_of("\r\n")).substr(0, kMaxHeadlineLength);
}

void printBootMonitorVersion()
{
    if (const char* version = korvFindBraxVersion())
        os::printf("BRAX: %s\n", version);
    else
        os::puts("BRAX version not found");
}

} // namespace

int ver(int detail)
{
    printIdentity();
    os::korva8360Banner();
    const auto table = versionsTable();
    if (detail != 0) {
        if (table) {
            printLine(headline(*table));
            os::puts("");
        }
        printBootMonitorVersion();
        return os::kOk;
    }
    if (table)
        printLine(*table);
    if (const std::string_view messages = fieldText(debugMsgs); !messages.empty()) {
        os::puts("");
        printLine(messages);
    }
    return os::kOk;
}

int ver_abbrev()
{
    printIdentity();
    const auto table = versionsTable();
    if (!table)
        return os::kError;
    printLine(headline(*table));
    return os::kOk;
}

int korvaSwVersion(int abbreviated, int detail)
{
    return abbreviated != 0 ? ver_abbrev() : ver(detail);
}

} // namespace korva
