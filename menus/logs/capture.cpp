/*
 * Turns WIN's digital input events into ring entries. `listen` registers a callback together with
 * an address, which WIN hands back as the callback's first argument; for `q935_soe` this is the
 * ring. The event code alone decides the ring's type there, so a ring must be registered for the
 * event that matches it.
 */
#include "menus/logs/capture.h"

#include "foundation/support/guards.h"
#include "foundation/time/clock.h"
#include "menus/logs/suspension.h"

namespace korva::menus {

void q935_soe(std::uint32_t ring, win_code code, void* data)
{
    const bool marker = code == kMarkerEvent || code == win::stamped(kMarkerEvent);
    if (!marker && code != kCosEvent && code != kSoeEvent)
        return;
    const auto& event = *static_cast<const win_event_data*>(data);
    const auto state = marker ? vr_soe_entry::kMarker : static_cast<std::int16_t>(event.value.value());

    const PreemptionOff wholeEntries;
    if (code == kCosEvent) {
        fromAddress<CosRing>(ring)->append({event.point, state});
        return;
    }
    vr_soe_entry entry{.point = event.point, .state = state};
    std::uint16_t milliseconds = 0;
    // An event without a stamp, such as a plain marker, gets the present time.
    convert_counter(win::isStamped(code) ? event.time.value() : rtc_counter(), &entry.date, &entry.time, &milliseconds);
    entry.milliseconds = milliseconds;
    fromAddress<SoeRing>(ring)->append(entry);
}

void listen(win_handle* handle, win_code event, win_callback* callback, void* target)
{
    win_enable_request request{callback, toAddress(target)};
    const win_result result = win_write(handle, win::reportEnable(event), &request);
    if (result != win::kOk && result != win::kInServiceMode)
        giveUp(result);
}

} // namespace korva::menus
