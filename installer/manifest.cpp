#include "installer/manifest.h"

#include "foundation/support/text.h"
#include "installer/manifest_file.h"
#include "installer/text_tables.h"
#include "os/io.h"

#include <algorithm>

namespace korva {
namespace {

constexpr char kManifestTable[] = "Manifest";

std::string manifestTargetVersion = "<Not Set>";

bool parseComment(const ManifestLine& line, FileKind, ManifestRun&, LineOutcome*)
{
    const auto text = line.require(1, "Text");
    if (text)
        os::printf("%2d) %s\n", line.number, std::string(*text).c_str());
    return text.has_value();
}

bool parseInfo(const ManifestLine& line, FileKind, ManifestRun&, LineOutcome*)
{
    const auto version = line.require(1, "TargetVersion");
    if (!version)
        return false;
    if (!version->empty())
        manifestTargetVersion = *version;
    os::printf("%2d) TargetVersion: %s\n", line.number, manifestTargetVersion.c_str());
    return true;
}

struct LineType {
    const char* name;
    bool (*handler)(const ManifestLine& line, FileKind kind, ManifestRun& run, LineOutcome* outcome);
    FileKind kind;
};

constexpr LineType lineType[] = {
    {"Comment", parseComment},
    {"File", parseFile},
    {"File.Z", parseFile, {.compressed = true}},
    {"MD5File", parseMd5File, {.hasTrailer = true}},
    {"MD5File.Z", parseMd5File, {.compressed = true, .hasTrailer = true}},
    {"Info", parseInfo},
};

struct Process {
    const char* name;
    std::string ManifestLocations::*location;
};

constexpr Process kProcesses[] = {
    {"HSP", &ManifestLocations::hsp},
    {"CONFIG", &ManifestLocations::config},
    {"APPL", &ManifestLocations::appl},
    {"APPLD", &ManifestLocations::appld},
};

template <typename Row, std::size_t Count>
const Row* rowNamed(const Row (&rows)[Count], std::string_view name)
{
    const Row* row = std::ranges::find_if(rows, [&](const Row& each) { return equalsIgnoringCase(each.name, name); });
    return row == std::end(rows) ? nullptr : row;
}

bool recordLocation(const LineOutcome& outcome, ManifestLocations* locations)
{
    if (outcome.process.empty())
        return true;
    const Process* process = rowNamed(kProcesses, outcome.process);
    if (!process) {
        os::printf("\n   ERROR: Unknown 'Process' value: '%s'\n", outcome.process.c_str());
        return false;
    }
    if (!outcome.location.empty())
        locations->*process->location = outcome.location;
    return true;
}

bool runLine(const ManifestLine& line, ManifestRun& run, ManifestLocations* locations)
{
    if (line.pairs.empty()) {
        os::printf("%2d) ERROR: 'Value' value not found\n", line.number);
        return false;
    }
    const auto typeName = line.require(0, "Type");
    if (!typeName)
        return false;
    const LineType* type = rowNamed(lineType, *typeName);
    if (!type) {
        os::printf("ERROR: Unknown manifest 'Type' value: '%s'\n", std::string(*typeName).c_str());
        return false;
    }
    LineOutcome outcome;
    return type->handler(line, type->kind, run, &outcome) && recordLocation(outcome, locations);
}

/// Half a release is worse than none, so every image is checked before the first is written.
ManifestRun prepareRun(const std::vector<ManifestLine>& lines, int flags)
{
    ManifestRun run{flags};
    for (const ManifestLine& line : lines) {
        const LineType* type = rowNamed(lineType, line.valueAt(0, "Type").value_or(""));
        if (type && carriesDamagedImage(line, type->kind, run))
            run.damagedLines.insert(line.number);
    }
    run.firmwareWithheld = !run.damagedLines.empty();
    return run;
}

void reportErrors(int errors)
{
    os::printf("\nAutoExtract complete: ");
    if (errors == 0)
        os::puts("no errors\r");
    else if (errors == 1)
        os::puts("[1 error encountered]\r");
    else
        os::printf("%d errors encountered\r\n", errors);
}

} // namespace

std::optional<ManifestLocations> runManifest(int flags)
{
    os::printf("Processing manifest(parameter %d):\r\n", flags);
    const auto text = textTableBytes(kManifestTable);
    if (!text) {
        os::printf("ERROR: Manifest table ('%s') not found\n", kManifestTable);
        return std::nullopt;
    }

    const auto lines = splitManifest({reinterpret_cast<const char*>(text->data()), text->size()});
    ManifestRun run = prepareRun(lines, flags);
    ManifestLocations locations;
    int errors = 0;
    for (const ManifestLine& line : lines)
        errors += !runLine(line, run, &locations);

    reportErrors(errors);
    return errors == 0 ? std::optional(locations) : std::nullopt;
}

} // namespace korva
