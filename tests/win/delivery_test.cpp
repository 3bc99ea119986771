#include "tests/support/kernel.h"
#include "tests/win/points.h"

namespace korva::test {
namespace {

class WinDelivery : public testing::Test {
protected:
    WinDelivery() { startWin(everyType()); }
};

TEST_F(WinDelivery, HandlersHearTheirOwnClassWithOrWithoutTheStamp)
{
    PointOwner owner;
    WinClient plain, stamped, all;
    plain.listen(0x0201_code);
    stamped.listen(0x4201_code);
    all.listen(0x0001_code);
    for (const win_code code : {0x0201_code, 0x4201_code, 0x1101_code, 0x0204_code, 0x9001_code})
        EXPECT_EQ(owner.write(code, win_event_data{}), 0);

    EXPECT_THAT(plain.takeHeardCodes(), ElementsAre(0x0201_code, 0x9001_code));
    EXPECT_THAT(stamped.takeHeardCodes(), ElementsAre(0x4201_code, 0x9001_code));
    EXPECT_THAT(all.takeHeardCodes(), ElementsAre(0x0201_code, 0x4201_code, 0x1101_code, 0x9001_code));
}

TEST_F(WinDelivery, ADisableEndsAllOfOneClientsRegistrationsForTheClass)
{
    PointOwner owner;
    WinClient twice, other;
    twice.listen(0x0201_code);
    other.listen(0x0201_code);
    twice.listen(0x0201_code);
    owner.change(Type::digitalInput, 0, 1);
    EXPECT_EQ(twice.takeHeard().size(), 2U);

    EXPECT_EQ(twice.write(0x0221_code), 0);
    owner.change(Type::digitalInput, 0, 0);
    EXPECT_EQ(twice.takeHeard().size(), 0U);
    EXPECT_EQ(other.takeHeard().size(), 2U);
}

TEST_F(WinDelivery, EarlyAndLateHandlersLearnEachOwnersPoints)
{
    WinClient first(Kind::dca, 0), second(Kind::dca, 1), early, late;
    early.listen(0x0201_code);
    EXPECT_EQ(second.write(win::kDataUpdated), 0);
    late.write(0x0211_code, late.listener());
    for (WinClient* client : {&early, &late}) {
        const std::vector<Heard> heard = client->takeHeard();
        ASSERT_EQ(heard.size(), 1U);
        EXPECT_EQ(heard[0].code, 0x9001_code);
        EXPECT_EQ(heard[0].as().point, 10U);
        EXPECT_EQ(heard[0].as().count(), 10);
    }

    first.write(win::kDataUpdated);
    late.write(0x001A_code, late.listener());
    const std::vector<Heard> heard = late.takeHeard();
    ASSERT_THAT(heard, testing::SizeIs(3));
    EXPECT_EQ(heard[1].as<win_generic_event_data>().count, 3U);
    EXPECT_EQ(heard[2].as<win_generic_event_data>().point, 3U);
    EXPECT_EQ(late.write(win::kDataUpdated), 0x0C00);
}

TEST_F(WinDelivery, HandlersSeeThePointsStatusUnlessTheEventIsARange)
{
    PointOwner owner;
    WinClient client;
    client.listen(0x0003_code);
    win_event_data event{.status = 0x5555, .point = 2};
    for (const win_code code : {0x1103_code, 0x0203_code, 0x9103_code})
        owner.write(code, event);

    std::vector<int> seen;
    for (const Heard& heard : client.takeHeard())
        seen.push_back(heard.as().status);
    EXPECT_THAT(seen, ElementsAre(0x0001, 0x0001, 0x5555));
    EXPECT_EQ(event.status, 0x5555);
}

std::vector<int> calls;

int ownPriority()
{
    int priority = 0;
    priority_p(Pid::none, 0, &priority);
    return priority;
}

TEST_F(WinDelivery, CallbacksRunBelowUrgentPosters)
{
    WinClient urgent(Kind::dca, 0, 0, 200), calm(Kind::dca, 1, 0, 100);
    calm.write(0x0011_code,
               win_enable_request{+[](std::uint32_t, win_code, void*) { calls.push_back(ownPriority()); }});
    urgent.write(0x0A01_code, win_event_data{});
    calm.write(0x0A01_code, win_event_data{});
    urgent.write(0x0201_code, win_event_data{});
    calm.run([](win_handle&) {});
    urgent.run([](win_handle&) { calls.push_back(ownPriority()); });
    EXPECT_THAT(calls, ElementsAre(150, 100, 151, 200));
}

void enablePriority(WinClient& client, std::uint32_t tag, std::initializer_list<std::uint32_t> points,
                    win_result expected = 0, Type type = Type::analogInput)
{
    client.run([&](win_handle& handle) {
        std::uint8_t map[3]{};
        for (const std::uint32_t point : points)
            win::markPoint(map, point);
        const win_priority_request request{+[](std::uint32_t word, win_code, void*) { calls.push_back(word); }, tag,
                                           map};
        EXPECT_EQ(win_priority_enable(&handle, type, &request), expected);
    });
}

TEST_F(WinDelivery, PriorityHandlersHearTheirPointsFirstTheMostUrgentAhead)
{
    PointOwner owner;
    WinClient calm(Kind::other, 0, 0, 50), urgent(Kind::other, 0, 0, 120), equal(Kind::other, 0, 0, 50);
    calm.write(0x0214_code, win_enable_request{+[](std::uint32_t, win_code, void*) { calls.push_back(0); }});
    enablePriority(calm, 1, {10, 11, 13});
    enablePriority(urgent, 2, {11, 12});
    enablePriority(equal, 3, {11});
    const auto callsFor = [&](std::uint32_t point) {
        owner.change(Type::analogInput, point, 1);
        return std::exchange(calls, {});
    };
    EXPECT_THAT(callsFor(11), ElementsAre(2, 1, 3, 0));
    EXPECT_THAT(callsFor(12), ElementsAre(2, 0));
    EXPECT_THAT(callsFor(9), ElementsAre(0));

    enablePriority(calm, 1, {9});
    EXPECT_THAT(callsFor(13), ElementsAre(0));
    EXPECT_THAT(callsFor(9), ElementsAre(1, 0));
    enablePriority(calm, 1, {20}, 0x2800);
    enablePriority(calm, 1, {0}, 0x1200, Type::statistics);
}

TEST_F(WinDelivery, AFullQueueMakesThePosterWaitAndLosesNothing)
{
    WinClient owner(Kind::dca, 0, 0, 200);
    owner.write(0x0213_code, win_enable_request{+[](std::uint32_t, win_code, void* data) {
                    calls.push_back(static_cast<win_event_data*>(data)->value);
                }});
    constexpr int kEvents = 5200;
    int postedBeforeAnyDelivery = 0;
    owner.run([&](win_handle& handle) {
        for (int i = 0; i < kEvents; ++i) {
            win_event_data change{.value = i};
            win_write(&handle, 0x0203_code, &change);
            postedBeforeAnyDelivery += calls.empty();
        }
    });
    EXPECT_EQ(postedBeforeAnyDelivery, 5000);
    ASSERT_TRUE(eventually([] { return calls.size() == kEvents; }));
    EXPECT_EQ(std::ranges::adjacent_find(calls, std::greater_equal()), calls.end());
}

} // namespace
} // namespace korva::test
