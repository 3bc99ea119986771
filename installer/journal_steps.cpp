#include "installer/journal_steps.h"

#include "installer/customer_files.h"
#include "installer/firmware_files.h"
#include "korva8360/customer_location.h"
#include "os/io.h"

namespace korva {
namespace {

constexpr int kTicksToPrint = 10;

/// An operation, with the volume that it works on or moves towards.
struct Step {
    std::string_view options;
    Caller caller;

    [[nodiscard]] bool has(std::string_view word) const { return findOperationOptionMatch(options, word); }
    [[nodiscard]] bool onUser() const { return has("USER"); }
    [[nodiscard]] int drive() const { return onUser() ? kUserDrive : kFirmwareDrive; }
    [[nodiscard]] const char* volume() const { return onUser() ? korvaUserVolumeName : korvaTffsVolumeName; }
    [[nodiscard]] const char* otherVolume() const { return onUser() ? korvaTffsVolumeName : korvaUserVolumeName; }
};

bool moveCustomer(const Step& step)
{
    if (step.has("FLAG_ONLY")) {
        os::printf("Set Customer File location: '%s'\n", korvaUserVolumeName);
        return setCustomerLocation(korvaUserVolumeName);
    }
    os::printf("Move Customer files from '%s' to '%s'.\n", step.otherVolume(), step.volume());
    os::taskDelay(kTicksToPrint);
    return moveCustomerFiles(step.otherVolume(), step.volume(), step.caller) == 0;
}

bool moveFirmware(const Step& step)
{
    os::printf("Move firmware files from '%s' to '%s'.\n", step.otherVolume(), step.volume());
    os::taskDelay(kTicksToPrint);
    return korvaMoveFirmwareFiles(step.otherVolume(), step.volume()) == 0;
}

void erase(const Step& step)
{
    os::printf("Erasing '%s'\n", step.volume());
    os::taskDelay(kTicksToPrint);
    // Whether the flash is usable is for the formatting to find out.
    eraseVolume(step.drive());
}

bool reformat(const Step& step)
{
    const int format = step.has("HRFS") ? kFormatHrfs : kFormatDos;
    os::printf("Formatting '%s' as '%s'\n", step.volume(), formatLabel(format));
    os::taskDelay(kTicksToPrint);

    const auto formatVolume = step.caller == Caller::installer ? aeFormatVolume : korvaFormatVolume;
    if (formatVolume(step.drive(), step.volume(), format, 1) != 0) {
        os::printf("\nRecovery Journal: Error formatting '%s' - recovery journal exiting\n\n", step.volume());
        return false;
    }
    if (!step.onUser() && customerLocation() == korvaUserVolumeName)
        korvaCusFileLoc_Create();
    return true;
}

} // namespace

bool runJournalStep(const JournalOperations& operation, Caller caller)
{
    const Step step{operation.optionList, caller};
    switch (operation.operationNumber) {
    case JOURNAL_OP_MV_CUST_FILES:
        return moveCustomer(step);
    case JOURNAL_OP_MV_FW_FILES:
        return moveFirmware(step);
    case JOURNAL_OP_ERASE_VOL:
        erase(step);
        return true;
    case JOURNAL_OP_REFORMAT:
        return reformat(step);
    case JOURNAL_OP_REBOOT:
        os::puts("Rebooting...\n");
        os::taskDelay(kTicksToPrint);
        return true;
    default:
        return true;
    }
}

bool wipesUserVolume(const JournalOperations& operation)
{
    const JournalOperationNumber number = operation.operationNumber;
    return (number == JOURNAL_OP_ERASE_VOL || number == JOURNAL_OP_REFORMAT) && Step{operation.optionList}.onUser();
}

} // namespace korva
