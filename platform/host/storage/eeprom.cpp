#include "platform/host/storage/eeprom.h"

#include "os/eeprom.h"
#include "os/io.h"
#include "platform/host/board/settings.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/storage/power.h"
#include "platform/host/storage/state_file.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::uint32_t kSize = 8192;
constexpr std::uint32_t kBusAddress = 0x50;

os::EepromControl control{0, kSize, kBusAddress};
std::span<std::uint8_t> content;

int show(os::VxbDevice* /*device*/, int /*verbosity*/)
{
    os::printf("EEPROM unit %u: %u bytes at bus address 0x%02x, %s\n", control.unit, control.size, control.busAddress,
               control.writeProtected != 0 ? "write-protected" : "writable");
    return os::kOk;
}

int checkAccess(int unit, std::uint32_t offset, std::uint32_t length, const char* faultSetting)
{
    schedulingPoint();
    if (content.empty() || unit != 0)
        return fail(ENODEV);
    if (offset > kSize || length > kSize - offset)
        return fail(EINVAL);
    return flagSetting(faultSetting, false) ? fail(EIO) : os::kOk;
}

} // namespace
} // namespace host

// Modules find this table by name. The driver calls its other methods directly, so their handlers are left out.
extern "C" {
os::VxbDeviceMethod serialEepromDrv_methods_rw[] = {
    {os::vxbVersionMajor_desc},
    {"EEPROM Read"},
    {"EEPROM Write"},
    {"EEPROM Size"},
    {"EEPROM Unit"},
    {"EEPROM Show", os::asHandler(host::show)},
    {},
};
}

namespace host {
namespace {

os::VxbDevice device{nullptr, "serialEeprom", &control, serialEepromDrv_methods_rw};

} // namespace

os::VxbDevice& powerOnEeprom()
{
    content = mapStateFile("eeprom.bin", kSize, 0);
    control.writeProtected = flagSetting("eeprom.protected", false) ? 1 : 0;
    return device;
}

} // namespace host

namespace os {

int qfxEepromInit()
{
    host::schedulingPoint();
    return host::content.empty() ? host::fail(ENODEV) : kOk;
}

int qfxEepromRead(int unit, std::uint32_t offset, std::uint32_t length, void* buffer)
{
    if (host::checkAccess(unit, offset, length, "eeprom.read_fails") != kOk)
        return kError;
    std::ranges::copy(host::content.subspan(offset, length), static_cast<std::uint8_t*>(buffer));
    return kOk;
}

int qfxEepromWrite(int unit, std::uint32_t offset, std::uint32_t length, const void* data)
{
    if (host::checkAccess(unit, offset, length, "eeprom.write_fails") != kOk)
        return kError;
    if (host::control.writeProtected != 0)
        return host::fail(EROFS);
    host::changeBytes(length, [&](std::size_t count) {
        std::copy_n(static_cast<const std::uint8_t*>(data), count, host::content.data() + offset);
    });
    return kOk;
}

void qfxEepromShow()
{
    host::schedulingPoint();
    const VxbHandler method = serialEepromDrv_methods_rw[kEepromShowMethod].handler;
    reinterpret_cast<decltype(&host::show)>(method)(&host::device, 1);
}

} // namespace os
