#include "installer/release.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "foundation/support/revision.h"

#include <boost/endian/arithmetic.hpp>

namespace korva {
namespace {

constexpr char kSecondPhaseFile[] = "/tffs0/ParseParameter.flg";
constexpr char kSecondPhaseContent[] = "Yes\n";
constexpr char kRunVersionFile[] = "/tffs0/RunVersion.flg";

/// The one stored number of the system that is little-endian.
using StoredRelease = boost::endian::little_int32_t;

struct Revision {
    std::string_view text;
    int release;
};

constexpr Revision kRevisions[] = {
    {"1.1/0", 110}, {"1.2/0", 120}, {"1.2/1", 121}, {"1.3/0", 130}, {"1.3/1", 131}, {"1.3/2", 132}, {"1.3/3", 133},
    {"1.4/0", 140}, {"1.5/0", 150}, {"1.5/1", 151}, {"1.6/0", 160}, {"1.6/1", 161}, {"1.6/2", 162},
};

void complain(const char* operation, const char* path)
{
    os::printf("\n   ERROR: Could %s '%s'\n", operation, path);
}

bool writeFlagFile(const char* path, std::span<const std::uint8_t> content)
{
    const bool written = replaceFile(path, content);
    if (!written)
        complain("create", path);
    return written;
}

} // namespace

int releaseOf(std::string_view bspRevision)
{
    for (const auto& [text, release] : kRevisions) {
        // As the other comparisons of revisions: 01.4/0 is 1.4/0.
        if (std::is_eq(compareRevisions(text, bspRevision)))
            return release;
    }
    return kLatestKnownRelease;
}

bool needsTwoPhases(ReleaseChange change)
{
    const auto [running, target] = change;
    const bool gainsPmc = running < kReleaseWithPmc && target >= kReleaseWithPmc;
    const bool gainsUserVolume = running < kReleaseWithUserVolume && target == kReleaseWithUserVolume;
    const bool goesBack =
        running == kLatestKnownRelease && target >= kReleaseWithUserVolume && target < kLatestKnownRelease;
    return gainsPmc || gainsUserVolume || goesBack;
}

int backupRunVerFile(int running)
{
    const StoredRelease stored = running;
    return writeFlagFile(kRunVersionFile, recordBytes(stored)) ? 1 : -1;
}

std::optional<int> keptRunningRelease(bool expected)
{
    if (!fileExists(kRunVersionFile)) {
        if (expected)
            complain("stat", kRunVersionFile);
        return std::nullopt;
    }
    const File file = File::forReading(kRunVersionFile);
    StoredRelease stored = 0;
    if (file && file.readExactly(recordBytes(stored)))
        return stored.value();
    complain(file ? "read" : "open", kRunVersionFile);
    return std::nullopt;
}

void forgetRunningRelease()
{
    discardFile(kRunVersionFile);
    // A start that the power cut while it wrote either file leaves its temporary copy, which nothing else removes.
    for (const char* path : {kRunVersionFile, kSecondPhaseFile})
        discardFile(temporaryFor(path));
}

void requestSecondPhase()
{
    writeFlagFile(kSecondPhaseFile, recordBytes(kSecondPhaseContent));
}

bool takeSecondPhaseRequest()
{
    const bool requested = fileExists(kSecondPhaseFile);
    if (requested)
        discardFile(kSecondPhaseFile);
    return requested;
}

} // namespace korva
