#include "menus/windows/zmodem_port.h"

#include "menus/windows/raw_port.h"

namespace korva {
namespace {

int control(void* window, int command, const void* argument, void* result)
{
    return vr_raw_cntrl_32(static_cast<vr_wcb*>(window), command, argument, result) == 0 ? 0 : kZmodemPortFailed;
}

} // namespace

int j697_vr_set_rxtimeout(void* window, std::uint32_t milliseconds, std::uint32_t* previous)
{
    sio_port_block timers{};
    if (control(window, SIO_CN_TIMERS_GET, nullptr, &timers) != 0)
        return kZmodemPortFailed;
    *previous = timers.rxMsg;
    timers.rxMsg = static_cast<std::int32_t>(milliseconds);
    return control(window, SIO_CN_TIMERS_SET, &timers, nullptr);
}

int j697_vr_reset_tx(void* window)
{
    return control(window, SIO_CN_FLUSH_OUTPUT, nullptr, nullptr);
}

int j697_vr_read_char(void* window)
{
    std::uint8_t character = 0;
    const int count = vr_raw_read_32(static_cast<vr_wcb*>(window), &character, 1);
    if (count == 1)
        return character;
    return count == 0 || count == IO_ERR_TIMEOUT ? kZmodemTimeout : kZmodemPortFailed;
}

int j697_vr_read_check(void* window)
{
    std::uint32_t waiting = 0;
    return control(window, SIO_CN_INPUT_COUNT, nullptr, &waiting) == 0 && waiting != 0 ? 1 : 0;
}

int j697_vr_write(void* window, const void* data, int length)
{
    return vr_raw_write_32(static_cast<vr_wcb*>(window), data, length) == 0 ? 0 : kZmodemPortFailed;
}

} // namespace korva
