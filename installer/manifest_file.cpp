#include "installer/manifest_file.h"

#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "installer/firmware_files.h"
#include "installer/image_writer.h"
#include "installer/lz4_frame.h"
#include "installer/manifest.h"
#include "installer/manifest_conditions.h"
#include "installer/text_tables.h"
#include "korva8360/md5_trailer.h"
#include "os/files.h"

#include <algorithm>

namespace korva {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kTablePosition = 1;
constexpr std::size_t kLocationPosition = 2;
constexpr std::size_t kFirstOption = 3;

/// A table that is part of a release.
struct ReleasePart {
    std::string_view table;
    int skippingFlag;
    const char* skipMessage;
    const char* bankFile; ///< The name of its second copy, in the secondary bank. May be null.
};

constexpr ReleasePart kReleaseParts[] = {
    {"VxWorks", kSkipKernel, "\n\tAlready processed", kKernelFile},
    {"ApplOut", kDeferApplications, "\n\tProcess in the next attempt", kApplicationFile},
    {"AppldOut", kDeferApplications, "\tProcess in the next attempt", "appld.out"},
    {"Hsp", kDeferPackage, "\n\tProcess in the next attempt", nullptr},
};

ReleasePart partFor(std::string_view table)
{
    const auto* part = std::ranges::find(kReleaseParts, table, &ReleasePart::table);
    return part == std::end(kReleaseParts) ? ReleasePart{table} : *part;
}

bool isSkipped(const ManifestLine& line, const ManifestRun& run)
{
    return line.pairs.size() > kTablePosition && !run.damagedLines.contains(line.number) &&
           (run.flags & partFor(line.pairs[kTablePosition].value).skippingFlag) != 0;
}

/// Tests the line's conditions for the copy at `path`.
Verdict readOptions(const ManifestLine& line, const std::string& path, LineOutcome* outcome)
{
    for (const auto& [name, value] : std::span(line.pairs).subspan(kFirstOption)) {
        if (equalsIgnoringCase(name, "Process")) {
            outcome->process = value;
        } else if (!equalsIgnoringCase(name, "Condition")) {
            os::printf("\n   ERROR: Invalid 'Option' pair: '%s'\n", std::string(name).c_str());
            return Verdict::invalid;
        } else if (const Verdict verdict = testCondition(value, path); verdict != Verdict::carryOut) {
            return verdict;
        }
    }
    return Verdict::carryOut;
}

/// Empty when memory is exhausted.
std::span<std::uint8_t> expansionBuffer(ManifestRun& run)
{
    if (!run.expansion)
        run.expansion = Buffer(kExpansionBufferSize);
    return run.expansion.bytes();
}

std::optional<Bytes> loadImage(const std::string& table, FileKind kind, ManifestRun& run)
{
    const auto stored = textTableBytes(table.c_str());
    if (!stored) {
        os::printf("\nERROR: Could not find table '%s'\n", table.c_str());
        return std::nullopt;
    }
    if (!kind.compressed)
        return stored;

    const auto storage = expansionBuffer(run);
    if (storage.empty()) {
        os::printf("\nERROR: Malloc for newTableStart fail,  maxSize %zu \n", kExpansionBufferSize);
        return std::nullopt;
    }
    std::size_t size = storage.size();
    if (LZ4_decompress_frame(stored->data(), storage.data(), stored->size(), &size) == 0) {
        os::printf("\nERROR: Decompress fail, rc %zu\n", size);
        return std::nullopt;
    }
    return storage.first(size);
}

void reportInvalidTrailer(const std::string& location)
{
    os::printf("\n   ERROR: MD5 check is invalid: '%s'\n", location.c_str());
}

void reportDamage(const std::string& table, FileKind kind, ManifestRun& run, const std::string& location)
{
    if (const auto image = loadImage(table, kind, run); image && md5VerifyImage(*image, kAnyFileType) != 0)
        reportInvalidTrailer(location);
}

/// Empty when the table has no second copy, or when the line's location is that copy.
std::string secondCopyOf(const std::string& table, const std::string& location)
{
    const char* bankFile = partFor(table).bankFile;
    std::string secondCopy = bankFile ? joinPath(kSecondaryBank, bankFile) : std::string();
    return secondCopy == location ? std::string() : secondCopy;
}

/// The copies of a line's image that are to be written.
struct Copies {
    std::string second; ///< Empty for none.
    bool first = true;
};

/// The second copy is tested as well: a row is left out only when each of its copies is as the release has it.
Verdict copiesToWrite(const ManifestLine& line, const std::string& table, LineOutcome* outcome, Copies* copies)
{
    copies->second = secondCopyOf(table, outcome->location);
    const Verdict verdict = readOptions(line, outcome->location, outcome);
    copies->first = verdict == Verdict::carryOut;
    if (verdict != Verdict::notRequired || copies->second.empty())
        return verdict;
    return readOptions(line, copies->second, outcome);
}

bool writeCopies(Bytes image, const std::string& location, const Copies& copies)
{
    // The secondary copy comes first. The installer itself is the primary application: so whatever a power cut
    // leaves undone is still seen to be undone.
    if (!copies.second.empty()) {
        if (!isDirectory(kSecondaryBank))
            os::mkdir(kSecondaryBank);
        if (writeTableToFile(image.data(), image.size(), copies.second.c_str()) != 0)
            return false;
    }
    return !copies.first || writeTableToFile(image.data(), image.size(), location.c_str()) == 0;
}

bool install(const std::string& table, FileKind kind, ManifestRun& run, const Copies& copies, LineOutcome* outcome)
{
    const bool isFirmware = partFor(table).bankFile != nullptr;
    if (isFirmware && run.firmwareWithheld) {
        os::puts("\n    NOT installed: another image of this release failed");
        outcome->location.clear();
        return true;
    }
    const auto image = loadImage(table, kind, run);
    const bool written = image && writeCopies(*image, outcome->location, copies);
    run.firmwareWithheld |= isFirmware && !written;
    if (written && !copies.first)
        outcome->verified = copies.second;
    return written;
}

} // namespace

bool carriesDamagedImage(const ManifestLine& line, FileKind kind, ManifestRun& run)
{
    const auto table = line.valueAt(kTablePosition, "TableName");
    auto image = table ? textTableBytes(std::string(*table).c_str()) : std::nullopt;
    if (!image)
        return false;

    if (kind.compressed) {
        image = expandQuietly(*image, expansionBuffer(run));
        if (image->empty())
            return true;
    }
    return kind.hasTrailer && !imageVerifies(*image);
}

bool parseFile(const ManifestLine& line, FileKind kind, ManifestRun& run, LineOutcome* outcome)
{
    const auto tableName = line.require(kTablePosition, "TableName");
    const auto location = tableName ? line.require(kLocationPosition, "Location") : std::nullopt;
    if (!tableName || !location)
        return false;

    const std::string table(*tableName);
    os::printf("%2d) Processing '%s': ", line.number, table.c_str());
    if (isSkipped(line, run)) {
        os::puts(partFor(table).skipMessage);
        return true;
    }
    outcome->location = *location;
    if (run.damagedLines.contains(line.number)) {
        reportDamage(table, kind, run, outcome->location);
        return false;
    }

    Copies copies;
    const Verdict verdict = copiesToWrite(line, table, outcome, &copies);
    if (verdict == Verdict::notRequired) {
        os::puts("\n    Update NOT required (match running vxWorks)");
        outcome->location.clear();
        return true;
    }
    return verdict == Verdict::carryOut && install(table, kind, run, copies, outcome);
}

bool parseMd5File(const ManifestLine& line, FileKind kind, ManifestRun& run, LineOutcome* outcome)
{
    if (isSkipped(line, run))
        return true;
    if (!parseFile(line, kind, run, outcome))
        return false;
    if (outcome->location.empty())
        return true;

    const char* path = outcome->verified.empty() ? outcome->location.c_str() : outcome->verified.c_str();
    os::errnoSet(0);
    const File file = File::forReading(path);
    if (!file) {
        os::printf("\n   ERROR: Cannot open the file '%s' (errno:%s)\n", path, errorText());
        return false;
    }
    if (md5VerifyFile(file.fd(), kAnyFileType, path) != 0) {
        reportInvalidTrailer(path);
        return false;
    }
    os::printf("    INFO: MD5 check is valid: '%s'\n", path);
    return true;
}

} // namespace korva
