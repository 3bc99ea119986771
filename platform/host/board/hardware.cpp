/*
 * Powers the board's parts on in a fixed order, plugs the devices among them into the bus, and
 * answers questions about the firmware from the bytes of its images. The settings must be loaded
 * beforehand, since they decide whether the expansion card is plugged in.
 */
#include "platform/host/board/hardware.h"

#include "os/board.h"
#include "os/io.h"
#include "platform/host/board/bus.h"
#include "platform/host/board/firmware_marks.h"
#include "platform/host/board/fpga.h"
#include "platform/host/board/settings.h"
#include "platform/host/board/watchdog.h"
#include "platform/host/storage/eeprom.h"
#include "platform/host/storage/flash.h"
#include "platform/host/storage/volumes.h"

#include <boost/endian/conversion.hpp>

namespace host {
namespace {

constexpr int kDefaultBaudRate = 9600;

std::string bspRevision;

} // namespace

void powerOnHardware(bool afterWatchdogReset)
{
    powerOnVolumes();
    powerOnFlash();
    powerOnFpga();
    plugIn(powerOnEeprom());
    plugIn(powerOnWatchdog(afterWatchdogReset));
    if (expansionCardFitted())
        plugIn(powerOnExpansionCard());
}

void runKernelImage(std::string_view image)
{
    bspRevision = bspRevisionIn(image);
}

int bootMonitorBaudRate()
{
    constexpr std::size_t kWord = sizeof(std::int32_t);
    int rate = kDefaultBaudRate;
    // Each slot holds a rate twice, as two big-endian words, and later slots replace earlier ones.
    // Slots of 9600, 115200 and then erased flash, which reads as -1, give 115200.
    for (auto slots = flashFrom(kBaudTableStart); !slots.empty(); slots = slots.subspan(2 * kWord)) {
        const std::int32_t first = boost::endian::load_big_s32(slots.data());
        if (first != boost::endian::load_big_s32(&slots[kWord]))
            return kDefaultBaudRate;
        if (first <= 0)
            break;
        rate = first;
    }
    return rate;
}

} // namespace host

namespace os {

const char* sysBspRev()
{
    return host::bspRevision.c_str();
}

const char* sysBootromVersion()
{
    // Read from the flash afresh at each call, so the pointer handed out is good only until the
    // next call.
    static std::string text;
    const auto flash = host::flashFrom(host::kBootFlashStart);
    text = host::bootromVersionIn({reinterpret_cast<const char*>(flash.data()), flash.size()});
    return text.empty() ? nullptr : text.c_str();
}

void korva8360Banner()
{
    // The version is null when the flash bears no mark, and must not reach `%s` that way.
    const char* bootrom = sysBootromVersion();
    printf("KORVA 8360 (simulated)\nBSP version: %s\nBootROM version: %s\n", sysBspRev(),
           bootrom ? bootrom : "not found");
}

} // namespace os
