#include "platform/host/network/session_urgency.h"

#include "os/kernel.h"
#include "platform/host/network/ssh_connection.h"
#include "tests/support/kernel.h"

#include <gtest/gtest.h>

namespace {

using namespace os;

struct Relay {
    const char* name;
    bool started;
    std::size_t firstKeys;
    int at900;
    int at1100;
};

int priorityOf(TaskId task)
{
    int priority = -1;
    EXPECT_EQ(taskPriorityGet(task, &priority), kOk);
    return priority;
}

class SessionUrgencyTest : public ::testing::TestWithParam<Relay> {};

} // namespace

// A relay that has done one turn of work and then waits, as one does whose keys the busy applications hold up:
// only the alarm can raise it. 11 KiB of keys at once is more than a second's credit, which is all it can owe.
TEST_P(SessionUrgencyTest, ADebtIsPaidBackWithinASecondHoweverTheSessionBegan)
{
    const Relay relay = GetParam();
    const SemId never = semBCreate(Queueing::priority, SemState::empty);
    const TaskId task = host::spawn("relay", host::kConnectionPriority, [&] {
        host::SessionUrgency urgency;
        urgency.update(relay.started, relay.firstKeys);
        semTake(never, kWaitForever);
    });
    taskDelay(900);
    EXPECT_EQ(priorityOf(task), relay.at900);
    taskDelay(200);
    EXPECT_EQ(priorityOf(task), relay.at1100);
    taskDelete(task);
    semDelete(never);
}

INSTANTIATE_TEST_SUITE_P(Relays, SessionUrgencyTest,
                         ::testing::Values(Relay{"WithCredit", true, 0, host::kRelayPriority, host::kRelayPriority},
                                           Relay{"InDebt", true, 11 * 1024, host::kConnectionPriority,
                                                 host::kRelayPriority},
                                           Relay{"BeforeTheSession", false, 11 * 1024, host::kConnectionPriority,
                                                 host::kConnectionPriority}),
                         [](const ::testing::TestParamInfo<Relay>& relay) { return relay.param.name; });
