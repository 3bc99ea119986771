#include "bench/exchange_round_trip.h"
#include "tests/support/data_service.h"

using namespace korva;

namespace {

std::uint64_t delivered;

/// From the owner's write until the callback has run, over all the points of a table.
double pointChange(test::WinClient& owner, win::Type type, std::uint32_t points)
{
    const win_code change = win::code(win::Event::dataChange, type);
    owner.write(win::reportEnable(change), win_enable_request{+[](std::uint32_t, win_code, void*) { ++delivered; }});

    double nanoseconds = 0;
    owner.run([&](win_handle& handle) {
        std::uint64_t written = delivered;
        nanoseconds = bench::nanosecondsPerCall([&] {
            constexpr std::uint32_t kStride = 7919;
            win_event_data event{.point = static_cast<std::uint32_t>(written * kStride % points), .value = 1};
            win_write(&handle, change, &event);
            if (delivered != ++written)
                os::panic("a change had not reached its callback");
        });
    });
    return nanoseconds;
}

} // namespace

void bench::run()
{
    constexpr std::uint32_t kFew = 100;
    constexpr std::uint32_t kMany = 30'000;
    // The two analog types take the same path, so one run can have tables of both sizes.
    test::startWin({.owners = {test::owning({.analogInputs = kMany, .analogOutputs = kFew})}});
    test::WinClient owner(win::Kind::dca);

    const double few = pointChange(owner, win::Type::analogOutput, kFew);
    const double many = pointChange(owner, win::Type::analogInput, kMany);
    report("point change to a callback", few, "two exchange round trips", 2 * exchangeRoundTrip(), 1.0);
    report("point change among 30,000 points", many, "among 100", few, 1.5);
}
