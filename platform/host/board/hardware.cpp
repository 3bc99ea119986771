#include "platform/host/board/hardware.h"

#include "os/board.h"
#include "os/io.h"
#include "platform/host/board/bus.h"
#include "platform/host/board/fpga.h"
#include "platform/host/board/settings.h"
#include "platform/host/board/watchdog.h"
#include "platform/host/storage/eeprom.h"
#include "platform/host/storage/flash.h"
#include "platform/host/storage/volumes.h"

#include <boost/endian/conversion.hpp>

#include <cstring>

namespace host {
namespace {

constexpr std::size_t kMaxVersionLength = 40;
constexpr std::size_t kBootromVersionWindow = 2 * 1024 * 1024;
constexpr int kDefaultBaudRate = 9600;

std::string bspRevision;

std::string versionBehind(std::string_view marker, std::string_view image)
{
    const auto found = image.find(marker);
    if (found == std::string_view::npos)
        return {};
    const std::string_view rest = image.substr(found + marker.size(), kMaxVersionLength);
    return std::string(rest.substr(0, rest.find_first_of(std::string_view("\n\0\xFF", 3))));
}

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
    bspRevision = versionBehind(os::kBspRevisionMarker, image);
}

int bootMonitorBaudRate()
{
    constexpr std::size_t kWord = sizeof(std::int32_t);
    int rate = kDefaultBaudRate;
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
    static char text[host::kMaxVersionLength + 1];
    const auto flash = host::flashFrom(host::kBootFlashStart);
    const std::string_view image(reinterpret_cast<const char*>(flash.data()), flash.size());
    const std::string version =
        host::versionBehind(kBootromVersionMarker, image.substr(0, host::kBootromVersionWindow));
    std::memcpy(text, version.c_str(), version.size() + 1);
    return version.empty() ? nullptr : text;
}

void korva8360Banner()
{
    const char* bootrom = sysBootromVersion();
    printf("KORVA 8360 (simulated)\nBSP version: %s\nBootROM version: %s\n", sysBspRev(),
           bootrom ? bootrom : "not found");
}

} // namespace os
