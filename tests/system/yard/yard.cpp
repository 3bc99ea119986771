// A second owner beside the sample application, for the tests of the screens. It has more points than fit on a page,
// outputs that fail or that it gives up on, and a second controller that does not cooperate. tests/system/screens.py
// configures it.
#include "win/win.h"

#include <utility>

namespace {

using namespace korva;
using win::Event;
using win::GenericType;
using win::Type;

constexpr unsigned kDcaIndex = 1;
constexpr std::uint32_t kRefusingOutput = 4;
/// Configured only by the tests that want it: the yard takes it and ends, as an application that fails mid-command.
/// It closes its handle first, unless told to trip.
constexpr std::uint32_t kAbandonedOutput = 6;
constexpr std::uint16_t kRefusal = 0x0007;
constexpr std::uint16_t kLinkDown = 5;

/// Set by the callback, which may not write to WIN itself.
win_code request = win_code::none;

void initialise(win_handle& handle, Type type, std::uint32_t first, std::uint16_t count, std::int32_t value,
                std::uint16_t flags = 0)
{
    win_multi_point_data points{
        .status = static_cast<std::uint16_t>(win::kOnLine | flags), .first = first, .count = count, .value = value};
    win_write(&handle, win::code(Event::initMultiPoint, type), &points);
}

void define(win_handle& handle, std::uint32_t point, GenericType type, win_generic_value value,
            std::uint32_t length = 0)
{
    win_generic_definition definition{.point = point, .type = type, .bufferLength = length};
    win_generic_event_data first{
        .status = win::kOnLine, .point = point, .value = value, .type = type, .length = length};
    win_write(&handle, win::kDefineGenericData, &definition);
    win_write(&handle, win::code(Event::initPoint, Type::generic), &first);
}

void defineObject(win_handle& handle, std::uint32_t object, const win_complex_record& members)
{
    win_co_definition definition{object, &members};
    win_write(&handle, win::kDefineComplexObject, &definition);
}

void bringUp(win_handle& handle)
{
    // The last digital input stays off line.
    initialise(handle, Type::digitalInput, 6, 193, 0);
    initialise(handle, Type::counter, 2, 30, 7);
    initialise(handle, Type::analogInput, 4, 1, 16384);
    initialise(handle, Type::analogInput, 5, 1, -32767, win::kOverRange);

    char letters[200];
    for (std::size_t i = 0; i < sizeof letters; ++i)
        letters[i] = static_cast<char>('a' + i / 10);
    letters[1] = '\033';
    define(handle, 3, GenericType::textN, win_generic_value::at(letters), sizeof letters);
    define(handle, 4, GenericType::bits16, win_generic_value::of(be16(0xA5C3)));
    define(handle, 5, GenericType::float64, win_generic_value::of(BigEndian<double>(-0.375)));
    define(handle, 6, GenericType::systemTime, win_generic_value::of(Date{2024, 3, 1}));
    define(handle, 7, GenericType::enum8, {});

    const win_member_range inputs{10, 3};
    const win_member_range counters{2, 30};
    defineObject(handle, 1, {.digitalInputs = {&inputs, 1}, .counters = {&counters, 1}});
    defineObject(handle, 2, {});
    win_write(&handle, win::kDataUpdated, nullptr);
}

void playSecondController(win_handle& handle)
{
    win_system_status standby{.secondCcu = number(win::CcuState::standby)};
    win_write(&handle, win::kSecondCcuStatus, &standby);
    win_enable_request listener{+[](std::uint32_t, win_code code, void*) { request = code; }};
    win_write(&handle, win::reportEnable(win::code(Event::syncRequest, Type::database)), &listener);
    win_write(&handle, win::reportEnable(win::code(Event::switchOverRequest, Type::system)), &listener);
}

/// A synchronisation succeeds, and a switch-over fails.
void answerRequest(win_handle& handle)
{
    struct {
        std::array<std::uint8_t, 6> unused;
        be16 status;
    } completion{};
    const bool sync = win::eventOf(std::exchange(request, win_code::none)) == Event::syncRequest;
    completion.status = sync ? 0 : kLinkDown;
    win_write(&handle, sync ? win::kSyncComplete : win::kSwitchOverComplete, &completion);
}

/// One output is refused, the one after it is never answered, and the last ends the yard. Other commands are refused
/// without a status. Gives whether the yard goes on.
bool answerCommand(win_handle& handle, win_code code, void* data)
{
    if (win::typeOf(code) == Type::digitalOutput) {
        auto& entry = *static_cast<win_do_request*>(data);
        if (entry.point == kAbandonedOutput) {
            if (entry.control != win::kControlTrip)
                win_close(&handle);
            return false;
        }
        if (std::uint32_t word = 0; entry.point != kRefusingOutput) {
            win_ack_hold(&handle, win::Hold::hold, &word, &word);
            return true;
        }
        entry.status = kRefusal;
    }
    win_write(&handle, win::nack(code), data);
    return true;
}

void run(const StartArguments&)
{
    win_handle handle{};
    if (win_open(&handle, win::Kind::dca, kDcaIndex) != win::kOk)
        return;
    bringUp(handle);
    playSecondController(handle);
    for (;;) {
        win_code code{};
        void* data = nullptr;
        if (win_read(&handle, 1000, &code, &data) != win::kOk) {
            if (request != win_code::none)
                answerRequest(handle);
        } else if (!answerCommand(handle, code, data)) {
            return;
        }
    }
}

const proc_desc kYard{.name = "YARD", .priority = 140, .supervisorStack = 0x400, .userStack = 0x1000, .entry = run};

} // namespace

extern "C" const proc_desc* const korvaApplications[] = {&kYard, nullptr};
