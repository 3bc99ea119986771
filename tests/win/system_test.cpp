/*
 * Sends system commands to a running WIN and checks the events and states that follow. In the
 * fixture one client writes while a second listens for 0x0007 and 0x0008, which bring in events
 * such as 0x2707 and 0x2208. The failure and reset commands are not expected to return to their
 * writer, so their tests watch the effect from outside.
 */
#include "tests/support/kernel.h"
#include "tests/win/points.h"

namespace korva::test {
namespace {

class WinSystem : public testing::Test {
protected:
    WinSystem()
    {
        listener.listen(0x0007_code);
        listener.listen(0x0008_code);
    }

    // WIN fills in the block that was sent, so the reply is read from the same status.
    std::array<std::uint32_t, 4> ccuStatus()
    {
        win_system_status status{};
        EXPECT_EQ(client.write(0x77_code, status), 0);
        return {status.node, status.nodeCount, status.state, status.secondCcu};
    }

    // Members are initialised in the order of their declaration, so this one starts WIN before the
    // two clients are made. The comma operator only supplies a value to store.
    bool started = (startWin(twoOwners()), true);
    WinClient client, listener;
};

TEST_F(WinSystem, RequestsBecomeEventsWithTheirData)
{
    const std::pair<win_code, win_code> cases[] = {
        {0x37_code, 0x2707_code}, {0x97_code, 0x2B07_code}, {0xB7_code, 0x2D07_code},
        {0xC7_code, 0x2E07_code}, {0xD7_code, 0x2F07_code}, {0x48_code, 0x2208_code},
        {0x58_code, 0x2308_code}, {0x78_code, 0x2508_code}, {0x88_code, 0x2608_code}};
    for (const auto& [command, event] : cases) {
        EXPECT_EQ(client.write(command, win_system_request{"DATA", 3}), 0);
        const Heard heard = listener.takeHeard().at(0);
        EXPECT_EQ(heard.code, event);
        EXPECT_EQ(heard.as<win_system_request>().application, p2vName("DATA"));
    }
}

TEST_F(WinSystem, ServiceModeClosesThePointsAndKeepsItsOwnStatus)
{
    client.write(0x87_code, win_system_status{.secondCcu = 2});
    EXPECT_THAT(ccuStatus(), ElementsAre(0, 1, 0, 2));
    client.write(0xA7_code, win_system_request{"SERV", 1});
    client.write(0x87_code, win_system_status{.secondCcu = 6});
    EXPECT_THAT(ccuStatus(), ElementsAre(0, 1, 3, 6));
    // The status reply already gives the newly written 6, while the system record is checked on
    // its own, as service mode does not carry the write into it.
    EXPECT_EQ(systemRecord().secondCcu.value(), win::CcuState::standby);
    EXPECT_THAT(listener.takeHeardCodes(),
                ElementsAre(0x2A07_code, 0x1007_code, 0x2C07_code, 0x1007_code, 0x2A07_code, 0x1007_code));

    EXPECT_EQ(client.write(0x51_code, win_force_request{}), 0x1600);
    EXPECT_EQ(client.write(0x68_code, win_table_change_data{"CFG_DCA"}), 0x1600);
    EXPECT_EQ(client.write(0x38_code, win_time_change{}), 0x1600);
}

TEST_F(WinSystem, AFailureIsAnnouncedAndStopsItsWriter)
{
    // Uses start() so that the test can go on while the write still holds its writer.
    client.start([](win_handle& handle) {
        win_system_request request{"FAIL", 9};
        win_write(&handle, 0x67_code, &request);
    });
    EXPECT_FALSE(client.idle());
    EXPECT_THAT(listener.takeHeardCodes(), ElementsAre(0x2907_code));
    EXPECT_NE(systemState() & kStateDisabled, 0U);
}

TEST(WinReset, RestartsTheController)
{
    startWin(twoOwners());
    EXPECT_TRUE(reboots([] {
        win_handle handle{};
        win_system_request request{"BOOT", 1};
        ASSERT_EQ(win_open(&handle, Kind::other), 0);
        win_write(&handle, 0x47_code, &request);
    }));
}

} // namespace
} // namespace korva::test
