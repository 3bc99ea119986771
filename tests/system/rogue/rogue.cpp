// An owner that does what no owner should, and a requester that tries it from outside, for the tests of WIN's
// answers. The owner (DCA 1) writes into the entries that it answers and ends without closing; the requester prints
// what came back, one line for each trial, on the console. tests/system/test_hostile_owners.py configures both.
#include "foundation/executive/process.h"
#include "win/win.h"

#include <cstdio>

namespace {

using namespace korva;
using win::Type;

constexpr unsigned kDcaIndex = 1;
constexpr std::uint32_t kOwnerId = 7;

// The sample's breaker and disconnector share lock group 1; the rogue's first output has group 2 to itself.
constexpr std::uint32_t kBreaker = 0;
constexpr std::uint32_t kDisconnector = 1;
constexpr std::uint32_t kFeeder = 4;
// What the rogue does with an output depends on its point.
constexpr std::uint32_t kLooped = 5;
constexpr std::uint32_t kEnding = 7;
constexpr std::uint32_t kUngrouped = 9;
constexpr std::uint32_t kLate = 10;
constexpr int kLateTicks = 3000;

constexpr int kAnswerTicks = 2000;
constexpr int kLongestList = 10;

/// The point that the rogue writes into a group output before it answers, and whether it acknowledges.
struct Rewrite {
    std::uint32_t point;
    bool acknowledged;
};
Rewrite nextRewrite{kBreaker, false};

// The owner.

bool answer(win_handle& handle, win_code code, void* data)
{
    auto& entry = *static_cast<win_do_request*>(data);
    if (entry.point == kEnding)
        return false;
    if (entry.point == kLate) {
        // Slow, but well behaved.
        pause_p(kLateTicks);
        std::printf("rogue: late answer %#x\n", static_cast<unsigned>(win_write(&handle, win::nack(code), data)));
    } else if (entry.point == kLooped) {
        entry.next = &entry;
        win_write(&handle, win::ack(code), data);
    } else if (win::commandOf(code) == win::Command::groupOutput) {
        entry.point = nextRewrite.point;
        entry.onTime = 0;
        win_write(&handle, nextRewrite.acknowledged ? win::ack(code) : win::nack(code), data);
    } else {
        win_write(&handle, win::nack(code), data);
    }
    return true;
}

/// Returns from its entry function with the handle still open, as soon as it reads an output for `kEnding`.
void own(const StartArguments&)
{
    win_handle handle{};
    if (win_open(&handle, win::Kind::dca, kDcaIndex) != win::kOk)
        return;
    win_write(&handle, win::kDataUpdated, nullptr);
    for (;;) {
        win_code code{};
        void* data = nullptr;
        if (win_read(&handle, win::kForever, &code, &data) == win::kOk && !answer(handle, code, data))
            return;
    }
}

// The requester.

struct Answers {
    int count = 0;
    win_code last = win_code::none;
};

Answers collect(win_handle& handle, int ticks = kAnswerTicks)
{
    Answers answers;
    win_code code{};
    void* data = nullptr;
    while (win_read(&handle, ticks, &code, &data) == win::kOk) {
        if (win::isAnswer(code)) {
            ++answers.count;
            answers.last = code;
        }
        ticks = 1;
    }
    return answers;
}

win_result groupOutput(win_handle& handle, win_do_request& entry)
{
    win_group_output_command command{.owner = kOwnerId, .list = &entry};
    return win_write(&handle, win::kGroupOutput, &command);
}

void rewrittenPoint(win_handle& handle)
{
    nextRewrite = {kUngrouped, true};
    win_do_request feeder{.control = win::kControlPulse, .point = kFeeder, .onTime = 300};
    const win_result written = groupOutput(handle, feeder);
    const Answers answers = collect(handle);
    pause_p(400);
    win_do_request again{.control = win::kControlPulse, .point = kFeeder};
    const win_result second = groupOutput(handle, again);
    collect(handle);
    std::printf("rogue: rewritten point: written %#x, answers %d, group again %#x\n", static_cast<unsigned>(written),
                answers.count, static_cast<unsigned>(second));
}

void interlock(win_handle& handle)
{
    win_do_request breaker{.control = win::kControlPulse, .point = kBreaker, .onTime = 10'000};
    const win_result closed = groupOutput(handle, breaker);
    collect(handle);
    win_do_request feeder{.control = win::kControlPulse, .point = kFeeder};
    groupOutput(handle, feeder);
    collect(handle);
    pause_p(200);
    win_do_request disconnector{.control = win::kControlPulse, .point = kDisconnector};
    const win_result opened = groupOutput(handle, disconnector);
    collect(handle);
    std::printf("rogue: interlock: breaker %#x, disconnector within its control time %#x\n",
                static_cast<unsigned>(closed), static_cast<unsigned>(opened));
}

void loopedLink(win_handle& handle)
{
    win_do_request entries[] = {{.control = win::kControlPulse, .point = kLooped},
                                {.control = win::kControlPulse, .point = kLooped + 1}};
    entries[0].next = &entries[1];
    win_output_command command{.list = entries};
    win_write(&handle, win::code(win::Command::output, Type::digitalOutput), &command);
    win_code code{};
    void* data = nullptr;
    int answers = 0;
    int entriesBack = 0;
    while (win_read(&handle, kAnswerTicks, &code, &data) == win::kOk) {
        ++answers;
        for (auto* entry = static_cast<win_do_request*>(data); entry && entriesBack < kLongestList; entry = entry->next)
            ++entriesBack;
    }
    std::printf("rogue: looped link: answers %d, entries back %d\n", answers, entriesBack);
}

void endedOwner(win_handle& handle)
{
    win_do_request ending{.control = win::kControlPulse, .point = kEnding};
    win_output_command command{.list = &ending};
    win_write(&handle, win::code(win::Command::output, Type::digitalOutput), &command);
    const Answers atEnd = collect(handle);
    win_do_request feeder{.control = win::kControlPulse, .point = kFeeder};
    const win_result grouped = groupOutput(handle, feeder);
    const Answers afterEnd = collect(handle);
    std::printf("rogue: ended owner: answers %d (%#x), group output after %#x, answers %d (%#x)\n", atEnd.count,
                number(atEnd.last), static_cast<unsigned>(grouped), afterEnd.count, number(afterEnd.last));
}

void request(const StartArguments& arguments)
{
    win_handle handle{};
    if (win_open(&handle, win::Kind::other) != win::kOk)
        return;
    // Both owners are up by then.
    pause_p(500);
    for (std::int16_t group : {1, 2}) {
        win_group_ownership ownership{.group = group, .owner = kOwnerId};
        win_write(&handle, win::kGetGroupOwnership, &ownership);
    }
    interlock(handle);
    rewrittenPoint(handle);
    loopedLink(handle);
    endedOwner(handle);
    win_close(&handle);
    std::printf("rogue: done\n");
    // A successor for the points of the owner that ended, for the menus.
    own(arguments);
}

const proc_desc kOwner{.name = "ROGO", .priority = 140, .supervisorStack = 0x400, .userStack = 0x1000, .entry = own};
const proc_desc kRequester{
    .name = "ROGR", .priority = 130, .supervisorStack = 0x400, .userStack = 0x1000, .entry = request};

} // namespace

extern "C" const proc_desc* const korvaApplications[] = {&kOwner, &kRequester, nullptr};
