#include "foundation/executive/directory.h"
#include "foundation/executive/partition.h"
#include "foundation/time/clock.h"
#include "tests/support/configuration.h"
#include "tests/support/kernel.h"
#include "tests/win/points.h"
#include "win/master/forwarded_events.h"

namespace korva::test {
namespace {

WinSetup threePartitions()
{
    WinSetup setup = twoOwners();
    setup.description = "partitions 3\npartition 1\ntable MINE\nfield a u8\nrecord 1\n";
    setup.lockGroups = {{1, 10, 2}};
    setup.timings = {{5, 5}};
    setup.options = win::kGroupsFollowOutputs;
    return setup;
}

TEST(WinPartitions, ShareThePointsAndWaitAtOneBarrier)
{
    WinSetup setup = threePartitions();
    setup.expectedDpas = 1;
    inEarlierRun([&] { startWin(setup); });
    restartConfiguration();
    startWin();
    WinClient owner(Kind::dca, 0, 2), dpa(Kind::dpa, 0, 1);
    EXPECT_FALSE(owner.idle());
    dpa.write(win::kDpaReady);

    owner.write(0x0204_code, win_event_data{.point = 3, .value = 42});
    EXPECT_EQ(analogInputs()[3].value, 42);
    win_system_status status{};
    dpa.write(win::kCcuStatus, status);
    EXPECT_EQ(status.node, 2U);
    EXPECT_EQ(status.nodeCount, 3U);
}

TEST(WinPartitions, AnOwnerElsewhereWorksOnACopyAndTheRequesterGetsItsOwnEntriesBack)
{
    startWin(threePartitions());
    PointOwner timed(0, 2);
    WinClient owner(Kind::dca, 1, 1), client(Kind::other, 0, 0);
    const std::uint32_t before = heapInUse();
    timed.status = 4;
    win_do_request entries[] = {pulse(13), pulse(12), pulse(1)};
    win_output_command command{.list = linked(entries)};
    EXPECT_EQ(client.write(0x62_code, command), 0);
    EXPECT_EQ(command.replyCount, 2);

    const Received copy = owner.read();
    EXPECT_NE(copy.data, &entries[1]);
    EXPECT_THAT(pointsIn(copy.data), ElementsAre(12, 13));
    static_cast<win_do_request*>(copy.data)->next->status = 7;
    win_originator originator{};
    owner.write(0xA2_code, originator);
    EXPECT_EQ(originator.node, 1);
    owner.write(win::nack(copy.code), copy.data);

    EXPECT_EQ(client.close(), 0x0E00);
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1562_code, {1}}, Answer{0x1662_code, {12, 13}}));
    EXPECT_THAT((std::array{+entries[0].status, +entries[1].status, +entries[2].status}), ElementsAre(7, 0, 4));
    EXPECT_EQ(heapInUse(), before);
    EXPECT_EQ(client.close(), 0);
}

TEST(WinPartitions, AnOwnerElsewhereIsNotHeldUpByARequesterThatReadsNothing)
{
    startWin(threePartitions());
    WinClient owner(Kind::dca, 1, 1), client(Kind::other, 0, 0), other(Kind::other, 0, 2);
    win_do_request unread = pulse(12), next = pulse(13);
    EXPECT_EQ(client.write(0x62_code, win_output_command{.list = &unread}), 0);
    client.stopReading();
    owner.acknowledge();
    other.write(0x62_code, win_output_command{.list = &next});
    owner.acknowledge();
    EXPECT_THAT(answersTo(other), ElementsAre(Answer{0x1562_code, {13}}));

    std::vector<Answer> answers;
    for (const Received& answer : client.readAgain())
        answers.push_back({answer.code, pointsIn(answer.data)});
    EXPECT_THAT(answers, ElementsAre(Answer{0x1562_code, {12}}));
    EXPECT_EQ(client.close(), 0) << "its copy is freed";
}

TEST(WinPartitions, AnOwnerElsewhereThatClosesMidCommandLeavesTheRequesterItsEntriesAndItsHandle)
{
    startWin(threePartitions());
    WinClient owner(Kind::dca, 1, 1), client(Kind::other, 0, 0);
    const std::uint32_t before = heapInUse();
    win_do_request entries[] = {pulse(12), pulse(13)};
    EXPECT_EQ(client.write(0x62_code, win_output_command{.list = linked(entries)}), 0);
    EXPECT_NE(owner.read().data, &entries[0]);
    EXPECT_EQ(client.close(), 0x0E00);

    owner.run([](win_handle& handle) {
        EXPECT_EQ(win_close(&handle), 0);
        EXPECT_EQ(win_open(&handle, Kind::dca, 1), 0);
    });
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1662_code, {12, 13}}));
    EXPECT_EQ(heapInUse(), before);
    EXPECT_EQ(client.close(), 0);
}

TEST(WinPartitions, FreezesAndControlTimesCross)
{
    startWin(threePartitions());
    PointOwner owner(1, 2);
    WinClient client(Kind::other, 0, 1), neighbour(Kind::other, 0, 2);
    owner.change(Type::counter, 19, 3);
    std::uint8_t points[3]{};
    win::markPoint(points, 19);
    client.write(0x33_code, win_freeze_command{.points = points});
    EXPECT_EQ(client.read(1).data, points);
    EXPECT_EQ(counters()[19].frozenCount, 3U);

    static int heardIn = -1;
    neighbour.write(0x1F12_code, win_enable_request{+[](std::uint32_t, win_code, void*) { heardIn = nodeId_p(); }});
    win_do_request entry = pulse(10, 30);
    EXPECT_EQ(client.write(0xF2_code, win_group_output_command{.owner = 1, .list = &entry}), 0);
    EXPECT_NEAR(ticksTakenBy([] { EXPECT_TRUE(eventually([] { return heardIn == 2; })); }), 30, 1);
}

TEST(WinPartitions, DeviceConfigurationsAreReadAndWrittenHereAndElsewhere)
{
    startWin(threePartitions());
    WinClient owner(Kind::dca, 1, 1);
    for (const int partition : {1, 0}) {
        WinClient client(Kind::other, 0, partition);
        std::array<std::uint8_t, 3> block{1, 2, 3};
        const auto request = [&](win_code code, win_result expected, std::uint16_t point = 2) {
            client.start([=, &block](win_handle& handle) {
                win_config_request config{.point = point, .length = 3, .block = block.data()};
                EXPECT_EQ(win_write(&handle, code, &config), expected);
            });
        };
        request(0xB6_code, 0x0C00, 4);
        request(0xB6_code, 0x0301, 0);

        request(0xC6_code, 0x1100);
        Received command = owner.read(1);
        EXPECT_EQ(static_cast<win_config_request*>(command.data)->block.get()[2], 3);
        EXPECT_FALSE(client.idle());
        EXPECT_EQ(owner.write(win::nack(command.code), command.data), 0);

        request(0xB6_code, 0);
        command = owner.read(1);
        static_cast<win_config_request*>(command.data)->block.get()[2] = 9;
        owner.write(win::ack(command.code), command.data);
        EXPECT_TRUE(client.idle());
        EXPECT_EQ(block[2], 9);
    }
}

TEST(WinPartitions, ATableChangeNamesATableThatExists)
{
    startWin(threePartitions(), kStateRedundant);
    WinClient first(Kind::other, 0, 0), second(Kind::other, 0, 1);
    first.listen(0x2408_code);
    EXPECT_EQ(first.write(0x68_code, win_table_change_data{"MINE", 0, 2}), 0);
    EXPECT_EQ(first.write(0x68_code, win_table_change_data{"MINE", 0, 1}), 0x1700);
    EXPECT_EQ(first.write(0x68_code, win_table_change_data{"NONE", 0, 2}), 0x1700);
    EXPECT_EQ(first.write(0x68_code, win_table_change_data{"MINE", 0, 7}), 0x1A00);
    EXPECT_EQ(first.takeHeard().size(), 1U);

    first.write(win::kSystemActive, win_system_request{"REDU"});
    win_table_change_data local{"MINE"}, global{{'P', 'L', 'E', 'X', 'A', 'R', '_', '1'}, 0x41414141};
    EXPECT_EQ(second.write(0x68_code, local), 0);
    EXPECT_EQ(second.write(0x68_code, global), 0);
    EXPECT_EQ(local.partition, 2);
    EXPECT_EQ(global.partition, -1);
}

TEST(WinMaster, ServesForwardedEventsAndIgnoresOtherMessages)
{
    startWin(threePartitions());
    WinClient client(Kind::other, 0, 1);
    for (const win_code code : {0x0001_code, 0x0002_code, 0x0003_code, 0x0007_code})
        client.listen(code);
    Xid master{};
    ASSERT_EQ(q_ident(genApplID_p('Q', 926, '2', 1), 2, &master), p2vStatus::ok);
    const auto forward = [&](const win::ForwardedEvent& event) {
        const auto packet = makeOnHeap<win_node_packet>();
        packet->data = std::bit_cast<win_packet_data>(event);
        q_send(master, toMessage(win_message{.code = 0x0100_code, .data = &packet->data}));
    };
    const std::uint32_t before = heapInUse();

    for (const win_code code : {0x0100_code, 0x0200_code, 0x0300_code})
        q_send(master, toMessage(win_message{.code = code, .data = Ptr32<void>::at(0x10)}));
    forward({.code = 0x020F_code, .point = {}});
    forward({.code = 0x0201_code, .point = {.point = 5, .value = 1}});
    forward({.code = 0x3003_code, .freeze = {0, static_cast<std::uint8_t*>(korva::malloc(3))}});
    forward({.code = 0x3402_code, .indirect = {.copy = korva::malloc(sizeof(win_poe_block))}});
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x0201_code, 0x3003_code, 0x3402_code));
    EXPECT_EQ(heapInUse(), before);

    _set_t({2024, 1, 1}, {0, 12, 0, 0}, 0);
    forward({.code = 0x2108_code, .timeChange = {-1, {0, 0, 1}}});
    EXPECT_EQ(currentMoment(), (Moment{{2024, 1, 2}, {0, 11, 59, 59}, 999}));

    forward({.code = 0x2C07_code, .request = {"SERV", 1}});
    EXPECT_EQ(client.write(0x51_code, win_force_request{}), 0x1600);
    EXPECT_TRUE(eventually([&] { return client.takeHeardCodes() == std::vector{0x2C07_code}; }, 20));
}

} // namespace
} // namespace korva::test
