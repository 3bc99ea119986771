/*
 * Sends an FPGA image to the expansion card through one ioctl on its control device. The entry
 * point opens the card, then the file, and loads the whole image into memory before programming
 * starts, so a bad path or a short read ends the command with the card's FPGA still unprogrammed.
 * Programming itself runs with the watchdog changed, and its result is turned into a command
 * status.
 */
#include "korva8360/expansion_fpga.h"

#include "foundation/support/file.h"
#include "foundation/support/guards.h"
#include "korva8360/time_base.h"
#include "korva8360/watchdog.h"
#include "os/serial.h"

namespace korva {
namespace {

constexpr CommandStatus kNoCard = 515;
constexpr CommandStatus kFileNotOpened = 516;
constexpr CommandStatus kFileNotRead = 517;
constexpr CommandStatus kProgrammingFailed = 518;

/// Returns the card's answer.
int programWithoutWatchdog(const File& card, const Buffer& data)
{
    // Declared before the restoring guard and so destroyed after it: the watchdog settings are
    // back before this protection ends.
    const DeletionDeferred completes;
    std::uint32_t mode = 0;
    std::uint32_t timeout = 0;
    // The same two variables go in again on the way out, so the restore relies on this call
    // leaving the previous settings in them.
    korva_setWatchdogTimer(&mode, &timeout);
    const Finally restore([&] { korva_setWatchdogTimer(&mode, &timeout); });

    os::puts("\nProgramming starting...");
    const os::FpgaImage image{data.data(), static_cast<std::uint32_t>(data.size())};
    return os::ioctl(card.fd(), os::kSioFpgaProgram, &image);
}

CommandStatus program(const File& card, const Buffer& data)
{
    // The unsigned difference stays right across a wrap of the counter; 12500 ticks print as 12
    // seconds.
    const std::uint32_t start = korvaTickGet();
    if (const int error = programWithoutWatchdog(card, data); error != 0) {
        os::printf("\nERROR: Serial expansion FPGA programming failed; error code = %d\n", error);
        return kProgrammingFailed;
    }
    os::puts("\nPMC FPGA programming succeeded");
    os::puts("Power must be cycled to load the new image");
    os::printf("Elapsed time = %d seconds\n", static_cast<int>((korvaTickGet() - start) / 1000));
    return kSuccess;
}

} // namespace

CommandStatus korva_programPmcFpga(const char* path)
{
    os::printf("Processing '%s'\n", path);
    os::puts("\n***WARNING! ***\n  Do NOT turn the power off while programming is in progress.\n"
             "  If power is lost, the PMC FPGA can not be reprogrammed using shell commands.\n");

    const File card(os::kExpansionControlDevice, os::kWriteOnly);
    if (!card) {
        os::printf("ERROR: Cannot open SIO port '%s' for update.\n", os::kExpansionControlDevice);
        os::puts("        Install PMC Expansion card and connect at least 1 AUX card");
        return kNoCard;
    }
    const File file = File::forReading(path);
    if (!file) {
        os::printf("ERROR: Could not open file '%s' (%s)\n", path, os::strerror(os::errnoGet()));
        return kFileNotOpened;
    }

    // An unknown size passes as 0 through the print and the allocation, and is told from an empty
    // file only by the test before reading.
    const std::optional<std::uint32_t> size = file.size();
    os::printf("File size = %d bytes\n", static_cast<int>(size.value_or(0)));
    const Buffer data(size.value_or(0));
    if (!data) {
        os::puts("ERROR: Could not allocate buffer for FPGA data");
        return kNoFreeMemory;
    }
    if (!size || !file.readExactly(data.bytes())) {
        os::puts("ERROR: Error reading FPGA data from file");
        return kFileNotRead;
    }
    return program(card, data);
}

} // namespace korva
