#include "korva8360/expansion_card.h"

#include "foundation/support/text.h"
#include "korva8360/expansion_registers.h"
#include "os/serial.h"

#include <string_view>

namespace korva {
namespace {

constexpr int kEnableTag = 289;
constexpr int kStatusTag = 292;

constexpr int kReadBufferSize = 8192;
constexpr int kWriteBufferSize = 512;

// What a version query holds until the card answers it.
constexpr std::uint8_t kUnansweredMajor = 0xFF;
constexpr std::uint8_t kUnansweredMinor = 0xFE;

/// The lock is not kept while the record is used, since connecting a card takes long.
template <typename Record>
Record copyUnder(os::VxbLock* lock, const Record* record)
{
    os::vxbLockTake(lock);
    const Record copy = *record;
    os::vxbLockGive(lock);
    return copy;
}

bool isFitted(const os::SerexpChannel& channel, std::uint32_t status)
{
    const int group = channel.number % os::kSerexpChannels / os::kSerexpGroupSize;
    return (status & os::kSerexpFirstGroupPresent << group) != 0;
}

void giveText(char* buffer, int size, std::string_view text)
{
    if (buffer && size > 0)
        setText({buffer, static_cast<std::size_t>(size)}, text);
}

} // namespace

void ae_enablePMC()
{
    if (!os::pPlbBus)
        os::puts("ae_sx@111: no pPlbBus ");
    for (const os::VxbBus* cursor = os::pPlbBus; cursor;) {
        const os::VxbBus bus = copyUnder(&os::vxbBusListLock, cursor);
        ae_findPmc(bus.instances, bus.lock);
        cursor = bus.next;
    }
}

void ae_findPmc(os::VxbDevice* instances, os::VxbLock* busLock)
{
    for (os::VxbDevice* cursor = instances; cursor;) {
        const os::VxbDevice device = copyUnder(busLock, cursor);
        if (std::string_view(device.driverName) == os::kExpansionDriverName) {
            ae_serexp_InstConnect(cursor);
            return;
        }
        cursor = device.next;
    }
}

void ae_serexp_InstConnect(os::VxbDevice* device)
{
    auto* channel = static_cast<os::SerexpChannel*>(device->pDrvCtrl);
    if (!channel)
        return;
    const std::uint32_t base = channel->registerBase;
    serexp_rmw_reg_f(kEnableTag, channel->handle, base + os::kSerexpBaseRegister, os::kSerexpEnable, os::kSerexpEnable);
    const std::uint32_t status = serexp_rd_reg_f(kStatusTag, channel->handle, base + os::kSerexpStatusRegister);

    for (; channel; channel = channel->next) {
        if (!isFitted(*channel, status))
            continue;
        const std::string name = formatted("/tyCo/%d", channel->ttyUnit);
        if (os::ttyDevCreate(name.c_str(), channel, kReadBufferSize, kWriteBufferSize) != os::kOk) {
            os::printf("SX_Korva::Couldn't create tty, port%d\n", channel->ttyUnit);
            return;
        }
    }
}

int korva_getBoardInfo(int fd, int* major, int* minor, char* description, int descriptionSize, char* hdlcRevision,
                       int hdlcRevisionSize)
{
    os::BoardInfo info{};
    info.fpgaMajor = kUnansweredMajor;
    info.fpgaMinor = kUnansweredMinor;
    os::ioctl(fd, os::kSioBoardInfoGet, &info);

    *major = info.fpgaMajor;
    *minor = info.fpgaMinor;
    giveText(description, descriptionSize, fieldText(info.description));
    giveText(hdlcRevision, hdlcRevisionSize, HDLC_DRIVER_REV);
    return os::kOk;
}

} // namespace korva
