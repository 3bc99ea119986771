#include "installer/package_items.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "foundation/support/revision.h"
#include "foundation/support/text.h"
#include "installer/baud_sync.h"
#include "installer/firmware_files.h"
#include "installer/package_versions.h"
#include "installer/region_steps.h"
#include "korva8360/version_probes.h"
#include "os/files.h"

namespace korva {
namespace {

struct ItemKind {
    const char* name;
    char letter;
    VersionComparison* compare;
};

constexpr ItemKind kBootrom{"bootrom", kBootromLetter, VersCompare_Bootrom};
constexpr ItemKind kBootromZ{"bootrom.Z", kBootromLetter, VersCompare_Bootrom};
constexpr ItemKind kBrax{"brax", kBraxLetter, VersCompare_BRAX};
constexpr ItemKind kBraxZ{"brax.Z", kBraxLetter, VersCompare_BRAX};
constexpr ItemKind kPmc{"pmcfpga", kPmcLetter, VersCompare_PMC_FPGA};
constexpr ItemKind kPmcZ{"pmcfpga.Z", kPmcLetter, VersCompare_PMC_FPGA};
constexpr ItemKind kEri{"eri", kEriLetter, VersCompare_ERI};

/// The items that a caller knows, in its order of programming.
std::span<const ItemKind> progNameList(Caller caller)
{
    static constexpr ItemKind kInstallerItems[] = {kBootrom, kBrax, kPmc, kBootromZ, kBraxZ, kPmcZ, kEri};
    static constexpr ItemKind kShellItems[] = {kBootrom, kEri, kBrax, kBootromZ, kBraxZ, kPmcZ};
    if (caller == Caller::installer)
        return kInstallerItems;
    return kShellItems;
}

/// Boot ROMs after this one look for the firmware in its two banks.
constexpr std::string_view kLastBootromWithoutBanks = "1.1/0";

std::string unfinishedMark(char letter)
{
    return formatted("/tffs0/Programming_%c.flg", letter);
}

/// A /tffs0 that takes no file is no reason to refuse the package.
void markUnfinished(char letter)
{
    const std::string mark = unfinishedMark(letter);
    File::forWriting(mark.c_str()).close();
    os::commit(mark.c_str());
}

/// 0 unless the console's rate changes with the boot monitor.
int baudRateAfter(const std::string& newVersion)
{
    const char* installed = korvFindBraxVersion();
    if (!installed) {
        os::puts("  BRAX FLASH version was not found (NULL)");
        return 0;
    }
    const int oldRate = getFixedBraxBaudRate(installed);
    const int newRate = getFixedBraxBaudRate(newVersion.c_str());
    return oldRate != 0 && newRate != oldRate ? newRate : 0;
}

class ItemInstaller {
public:
    ItemInstaller(const UnpackedPackage& package, const PackageRequest& request) : package_(package), request_(request)
    {
    }

    void install(const ItemKind& kind, const PackageItem& item)
    {
        os::printf("%d) %s:\n", ++count_, kind.name);
        os::printf("  File Name:'%s'\n", item.file.c_str());
        os::printf("  File Version:'%s'\n", item.version.c_str());
        if (!request_.force && !isRequired(kind, item))
            return;
        if (const auto path = locate(item)) {
            program(kind.letter, item, *path);
            os::printf("\n");
        }
    }

    [[nodiscard]] const ItemResults& results() const { return results_; }

private:
    [[nodiscard]] bool forInstaller() const { return request_.caller == Caller::installer; }

    std::optional<std::string> locate(const PackageItem& item)
    {
        auto path = package_.pathOf(item.file);
        if (!path) {
            os::printf("ERROR: Cannot find file '%s%s' - skipped\n\n", kUnpackDirectory, item.file.c_str());
            // An engineer sees the line, and may have left the file out on purpose.
            results_.failed |= forInstaller();
        }
        return path;
    }

    bool isRequired(const ItemKind& kind, const PackageItem& item)
    {
        const Installed installed = kind.compare(item.version, request_.caller);
        const bool unfinished = installed == Installed::same && fileExists(unfinishedMark(kind.letter).c_str());
        if (installed == Installed::other || unfinished) {
            os::puts("  Update required");
            return true;
        }
        if (kind.letter != kPmcLetter || !request_.pmcCallback) {
            os::puts(forInstaller() ? "  Update NOT required" : "  Update NOT required\n");
            return false;
        }
        if (const auto path = installed == Installed::noCard ? locate(item) : std::nullopt)
            results_.failed |= request_.pmcCallback(path->c_str()) != 0;
        os::puts("  Update MAY NOT be required (will check again on reboot)");
        return false;
    }

    void program(char letter, const PackageItem& item, const std::string& path)
    {
        if (letter == kBraxLetter && forInstaller())
            results_.newBaudRate = baudRateAfter(item.version);

        const int steps = letter == kPmcLetter ? kProgramStep : kEraseStep | kProgramStep;
        const CommandStatus status =
            runRegionSteps({letter, steps, path.c_str(), request_.ask, request_.caller, markUnfinished});
        if (status != kSuccess) {
            (status == kStepsDeclined ? results_.declined : results_.failed) = true;
            return;
        }

        results_.programmed = true;
        if (letter == kPmcLetter && forInstaller())
            hspProcessFlag |= kPmcFpgaProgrammed;
        if (letter == kBootromLetter && std::is_gt(compareRevisions(item.version, kLastBootromWithoutBanks)))
            verifyTffs0();
        if (letter == kEriLetter)
            results_.eriProgrammed = true;
        else
            markFinished(letter);
    }

    const UnpackedPackage& package_;
    const PackageRequest& request_;
    ItemResults results_;
    int count_ = 0;
};

} // namespace

ItemResults installItems(const UnpackedPackage& package, const PackageRequest& request)
{
    os::puts("\nProcessing firmware files:");
    ItemInstaller installer(package, request);
    for (const ItemKind& kind : progNameList(request.caller)) {
        if (request.caller == Caller::installer && (hspProcessFlag & kPackageAlreadyDone))
            break;
        if (const auto item = package.items.find(kind.name); item != package.items.end())
            installer.install(kind, item->second);
    }
    return installer.results();
}

void markFinished(char letter)
{
    discardFile(unfinishedMark(letter));
}

} // namespace korva
