// Clients and owners in two partitions request, answer, hold, stall and close at random, owners even in the middle of a
// command. The ledger follows every entry from its request to its answer.
#include "tests/support/process.h"
#include "tests/win/points.h"
#include "win/blocks.h"
#include "win/commands/output_lists.h"

#include <map>
#include <random>

namespace korva::test {
namespace {

constexpr int kRequests = 100'000;
constexpr int kMostUnanswered = 6;
constexpr int kPatience = 60'000;
constexpr std::uint32_t kOwners = 3;
constexpr std::uint32_t kPointsPerOwner = 8;
// One control point for each sub-group in the setup below. They follow the 24 plain outputs, as
// points 24 and 25.
constexpr std::uint32_t kControlPoints = 2;

struct Ledger {
    std::mt19937 random{20240301};
    /// The entries that await an answer, and whose they are. Null when the requester has closed.
    std::map<win_do_request*, const win_handle*> open;
    int requests = 0;
    int acks = 0;
    int nacks = 0;
    int abandoned = 0;
    int givenUp = 0; ///< Commands that their owner closed on.
    bool closing = false;

    std::uint32_t below(std::uint32_t limit) { return random() % limit; }
    bool oneIn(std::uint32_t times) { return below(times) == 0; }
} ledger;

// Sends random commands and counts in expected_ how many answers are still due to its handle. Each
// write adds the command's replyCount and each answer read takes one off, so a missing answer
// shows as a wait that runs out and a surplus one as a count below zero.
class Requester {
public:
    void run()
    {
        ASSERT_EQ(win_open(&handle_, Kind::other), 0);
        while (ledger.requests < kRequests && !testing::Test::HasFailure()) {
            ++ledger.requests;
            request();
            while (expected_ > 0 && !ledger.oneIn(3) && collect(static_cast<int>(ledger.below(3)))) {
            }
            while (expected_ > kMostUnanswered)
                ASSERT_TRUE(collect(kPatience));
            // Closing is twenty times likelier while answers are due, as that is the case that
            // leaves entries without a requester.
            if (ledger.oneIn(expected_ > 0 ? 10 : 200))
                reopen();
        }
        while (expected_ > 0)
            ASSERT_TRUE(collect(kPatience)) << expected_ << " answers never came";
        // All due answers are in, so one more would be a duplicate.
        EXPECT_FALSE(collect(1000));
        EXPECT_EQ(win_close(&handle_), 0);
    }

private:
    win_do_request* newEntry(win_do_request* next)
    {
        auto* entry = win::allocate<win_do_request>();
        *entry = pulse(ledger.below(kOwners * kPointsPerOwner));
        entry->onTime = ledger.below(5);
        if (ledger.oneIn(20)) {
            // Draws point 24, 25 or 26: one of the two control points, or one past the last
            // output.
            entry->point = kOwners * kPointsPerOwner + ledger.below(kControlPoints + 1);
            entry->control = ledger.oneIn(2) ? win::kControlOn : win::kControlOff;
        }
        entry->next = next;
        ledger.open[entry] = &handle_;
        return entry;
    }

    void request()
    {
        if (ledger.oneIn(10)) {
            win_freeze_command freeze{};
            win_write(&handle_, 0x33_code, &freeze);
            expected_ += freeze.replyCount;
            return;
        }
        win_do_request* entries = newEntry(nullptr);
        win_group_output_command grouped{.owner = toAddress(this), .list = entries};
        win_output_command plain{};
        if (ledger.oneIn(3)) {
            win_write(&handle_, win::kGroupOutput, &grouped);
        } else {
            for (std::uint32_t more = ledger.below(4); more > 0; --more)
                entries = newEntry(entries);
            plain.list = entries;
            win_write(&handle_, 0x62_code, &plain);
        }
        const int answers = grouped.replyCount + plain.replyCount;
        expected_ += answers;
        // No answer will bring the entry back, so the requester still owns it and settles it here.
        // That may happen only to a list of one entry, since just the head is settled.
        if (answers == 0) {
            EXPECT_EQ(entries->next.get(), nullptr) << "a list got no answer";
            settle(entries);
        }
    }

    // Looking up an unknown entry inserts null, so a second answer for the same entry fails the
    // check just as another requester's entry does. The entry leaves the map before it is freed,
    // because the heap may give its address to the next new entry.
    void settle(win_do_request* entry)
    {
        ASSERT_EQ(ledger.open[entry], &handle_) << "answered twice, or to a stranger";
        ledger.open.erase(entry);
        korva::free(entry);
    }

    bool collect(int wait)
    {
        win_code code{};
        void* data = nullptr;
        if (win_read(&handle_, wait, &code, &data) != win::kOk)
            return false;
        EXPECT_GE(--expected_, 0);
        ++(win::isAck(code) ? ledger.acks : ledger.nacks);
        // The loop body frees the entry, so the iteration has to know the next one before it.
        for (win_do_request& entry : win::Linked(static_cast<win_do_request*>(data)))
            settle(&entry);
        return true;
    }

    void reopen()
    {
        // A pending close leaves the handle open with its answers still due, so the requester
        // carries on with it.
        if (win_close(&handle_) == win::kPending)
            return;
        // Owners may still hold these entries, so they are only marked here, and the test frees
        // them once the processes have ended.
        for (auto& [entry, requester] : ledger.open) {
            if (requester == &handle_) {
                requester = nullptr;
                ++ledger.abandoned;
            }
        }
        expected_ = 0;
        ASSERT_EQ(win_open(&handle_, Kind::other), 0);
    }

    win_handle handle_{};
    int expected_ = 0;
};

void answer(win_handle& handle, std::uint32_t code, std::uint32_t data)
{
    const win_code command{static_cast<std::uint16_t>(code)};
    win_write(&handle, ledger.oneIn(5) ? win::nack(command) : win::ack(command), fromAddress<void>(data));
}

/// Gives whether the owner goes on: now and then it closes on the command that it has just read.
bool serveOnce(win_handle& handle)
{
    win_code read{};
    void* pointer = nullptr;
    const bool idle = win_read(&handle, 5, &read, &pointer) != win::kOk;
    // win_ack_hold() takes the command as two plain words, and a resume overwrites them with the
    // held command.
    std::uint32_t code = number(read);
    std::uint32_t data = toAddress(pointer);
    // Returns without an answer or a hold, so that own() closes the handle with the command still
    // open.
    if (!idle && ledger.oneIn(300)) {
        ++ledger.givenUp;
        return false;
    }
    if (!idle && ledger.oneIn(10))
        win_ack_hold(&handle, win::Hold::hold, &code, &data);
    else if (!idle)
        answer(handle, code, data);
    // An idle owner resumes held commands until none is left. A busy one draws before each resume,
    // because a resumed command has to be answered in the same pass.
    while ((idle || ledger.oneIn(4)) && win_ack_hold(&handle, win::Hold::resume, &code, &data) == win::kOk)
        answer(handle, code, data);
    return true;
}

void own(unsigned dca)
{
    while (!ledger.closing) {
        win_handle handle{};
        ASSERT_EQ(win_open(&handle, Kind::dca, dca), 0);
        for (bool serving = true; serving && !ledger.closing && !ledger.oneIn(200);) {
            serving = serveOnce(handle);
            if (ledger.oneIn(20))
                pause_p(ledger.below(10));
        }
        EXPECT_EQ(win_close(&handle), 0);
        // Sometimes for longer than a requester waits.
        pause_p(ledger.oneIn(40) ? 1500 : ledger.below(20));
    }
}

void expectNothingBusy()
{
    const win_global_block& global = tableRecords<win_global_block>("Q926PARG").front();
    for (const win_lock_group& group : std::span(global.lockGroups.get(), global.lockGroupCount + 1))
        EXPECT_EQ(group.busy, 0) << "lock group " << group.number;
    for (const win_sub_group& group : std::span(global.subGroups.get(), global.subGroupCount + 1))
        EXPECT_EQ(group.busy, 0) << "sub-group " << group.number;
}

TEST(WinRandomRun, AnswersEveryRequestOnceAndLeavesNothingBehind)
{
    // The owners have points 0 to 7, 8 to 15 and 16 to 23. Lock group 2 covers points 6 to 9 and
    // so spans two owners. Sub-group 1 covers 2 to 4 and sub-group 2 covers 19 and 20, each only
    // partly inside a lock group.
    startWin({.owners = std::vector(kOwners, owning({.digitalOutputs = kPointsPerOwner, .counters = 1})),
              .lockGroups = {{1, 0, 4}, {2, 6, 4}, {3, 16, 4}},
              .subGroups = {{1, 2, 3}, {2, 19, 2}},
              .timings = {{0, 0}, {0, 0}, {3, 3}},
              .options = win::kGroupsFollowOutputs,
              .description = "partitions 2"});
    const std::uint32_t before = heapInUse();

    std::vector<Pid> owners, requesters;
    for (unsigned dca = 0; dca < kOwners; ++dca)
        owners.push_back(startProcess(
            genApplID_p('T', 1, 'O', dca), 90 + 30 * dca, [=] { own(dca); }, dca % 2));
    // Priorities 80 to 155 fall between and around the owners' 90, 120 and 150, so neither side is
    // favoured throughout. Three requesters share one partition and the fourth runs in the other.
    for (int client = 0; client < 4; ++client)
        requesters.push_back(startProcess(
            genApplID_p('T', 1, 'R', client), 80 + 25 * client, [] { Requester().run(); }, client / 3));
    const auto awaitEnd = [](const std::vector<Pid>& processes) {
        while (std::ranges::any_of(processes, [](Pid pid) { return p2vPidValidate(pid) == 0; }))
            pause_p(1000);
    };
    // The requesters end first, while the owners still open and serve. Only then are the owners
    // told to stop.
    awaitEnd(requesters);
    ledger.closing = true;
    awaitEnd(owners);

    for (const auto& [entry, requester] : ledger.open) {
        EXPECT_EQ(requester, nullptr) << "point " << entry->point << " was never answered";
        korva::free(entry);
    }
    expectNothingBusy();
    EXPECT_EQ(heapInUse(), before);
    EXPECT_GT(std::min({ledger.acks, ledger.nacks, ledger.abandoned}), 1000) << "the run has become one-sided";
    EXPECT_GT(ledger.givenUp, 100);
}

} // namespace
} // namespace korva::test
