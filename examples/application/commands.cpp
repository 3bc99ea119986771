#include "examples/application/bay.h"

#include <algorithm>
#include <array>

namespace sample {
namespace {

using namespace korva;
using win::Command;
using win::Type;

// The statuses with which this owner refuses an entry.
constexpr std::uint16_t kUnknownControl = 0x0001;
constexpr std::uint16_t kOutOfRange = 0x0002;

constexpr int kHighestTap = 15;

std::array<std::array<std::uint8_t, 16>, kDevices> deviceConfigurations;

std::uint16_t operate(win_handle& handle, const win_do_request& entry)
{
    const bool on = entry.control == win::kControlOn || entry.control == win::kControlClose;
    const bool off = entry.control == win::kControlOff || entry.control == win::kControlTrip;
    const bool pulse = entry.control == win::kControlPulse;
    if (!on && !off && !pulse)
        return kUnknownControl;

    for (const Type type : {Type::digitalOutput, Type::digitalInput}) {
        reportChange(handle, type, entry.point, on || pulse);
        if (pulse)
            reportChange(handle, type, entry.point, 0);
    }
    if (entry.point == kBreaker)
        reportChange(handle, Type::counter, kOperations, 1);
    return 0;
}

std::uint16_t operate(win_handle& handle, const win_ao_request& entry)
{
    if (entry.value < 0 || (entry.point == kTapPosition && entry.value > kHighestTap))
        return kOutOfRange;
    reportChange(handle, Type::analogOutput, entry.point, entry.value);
    reportChange(handle, Type::analogInput, entry.point, entry.value);
    return 0;
}

std::uint16_t operate(win_handle& handle, const win_generic_request& entry)
{
    win_generic_event_data change{
        .point = entry.point, .value = entry.value, .type = entry.type, .length = entry.length};
    return static_cast<std::uint16_t>(win_write(&handle, win::code(win::Event::dataChange, Type::generic), &change));
}

/// One answer serves the whole list; the statuses tell which entries it is about.
template <typename Entry>
bool operateAll(win_handle& handle, void* list)
{
    bool done = true;
    for (auto* entry = static_cast<Entry*>(list); entry; entry = entry->next) {
        entry->status = operate(handle, *entry);
        done = done && entry->status == 0;
    }
    return done;
}

bool configure(Command command, const win_config_request& request)
{
    auto& stored = deviceConfigurations[request.point];
    if (request.length > stored.size())
        return false;
    if (command == Command::putConfig)
        std::copy_n(request.block.get(), request.length.value(), stored.begin());
    else
        std::copy_n(stored.begin(), request.length.value(), request.block.get());
    return true;
}

} // namespace

bool carryOut(win_handle& handle, win_code code, void* data)
{
    switch (win::commandOf(code)) {
    case Command::output:
    case Command::groupOutput:
        if (win::typeOf(code) == Type::digitalOutput)
            return operateAll<win_do_request>(handle, data);
        return win::typeOf(code) == Type::analogOutput ? operateAll<win_ao_request>(handle, data)
                                                       : operateAll<win_generic_request>(handle, data);
    case Command::freeze:
    case Command::clear:
        return true; // The bay keeps no values of its own, and WIN sees to those in its tables.
    case Command::getConfig:
    case Command::putConfig: {
        const auto& request = *static_cast<win_config_request*>(data);
        return request.point < kDevices && configure(win::commandOf(code), request);
    }
    default:
        return false;
    }
}

} // namespace sample
