/*
 * Plays the modem at the far end of a port and checks the commands the menus send while they
 * initialise it, hang up and call a user back. The fixture gives the user a call-back number, and
 * askToBeCalled() takes a login up to the point where the menus hang up. From there each test
 * scripts carrier changes and answers in the order a modem would give them. The last test feeds
 * modem answers straight to the recogniser.
 */
#include "menus/ports/modem.h"
#include "tests/menus/running_menus.h"
#include "tests/menus/test_window.h"

namespace korva::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Sent when no commands are configured. ATV0 asks for result codes as digits, and S0=1 makes the
// modem answer at the first ring.
const std::string kReset = "+++ATZ\rATZ\rATV0\rATS0=1\r";

class Modem : public RunningMenus {
protected:
    Modem()
    {
        // Set in the constructor because start() copies the user into the configuration; a later
        // change would not reach the menus.
        user.dialBackDelay = 3;
        setPaddedText(user.dialBackNumber, "0123456789012345678901234W");
    }

    void askToBeCalled()
    {
        wake(modem);
        attempt(modem);
        modem.expect("Press any key to initiate call back.");
        modem.type(" ");
        modem.expect("please wait until a new login screen appears.");
    }

    Peer modem{1};
};

TEST_F(Modem, IsInitialisedAndCallsTheUserBack)
{
    start({portRecord(1, "VLX0", true)});
    EXPECT_EQ(modem.take(), kReset);
    askToBeCalled();

    modem.expect("+++ATH0\r");
    // The menus wait for the carrier to drop before they go on. After AT&C0 a modem holds the
    // signal on whatever the line does, hence the carrier returns before anything is dialled.
    modem.setCarrier(false);
    modem.expect("AT&C0\r");
    modem.setCarrier(true);
    modem.type("OK\r");
    modem.expect("ATD0123456789012345678901234W\r");
    // Longer than is left of the time for the login.
    os::taskDelay(55'000);
    // The broken-off "CON" must not hide the CONNECT that follows it.
    modem.type("\r\nCONCONNECT\r\n");
    // AT&C1 makes the carrier signal follow the line again, so that a later hang-up is noticed,
    // and O0 returns from command mode to the call.
    modem.expect("+++AT&C1O0\r");

    modem.expect("ENTER USER NAME:");
    attempt(modem);
    modem.expect(kMainMenuShown);
    modem.type("\f");
    modem.expect(kLoggedOff + kReset);
}

TEST_F(Modem, GetsTheConfiguredCommandsOfItsPort)
{
    menus::vr_port_record port = portRecord(1, "VLX0", true);
    setText(port.dialPrefix, "ATDT9,");
    // A record for port -1 serves port 1 as well, while the one for port 2 must not be sent there.
    // The "%s" has to arrive as typed and not be used as a format. Port at 2 and 254 characters
    // from 4 on make up the size of 258.
    start({port}, {}, R"(
        table Q935DIAL size=258
            field when u8
            field port i16 at=2
            field command text[254]
            record 1 -1 "ATI%s"
            record 1 2 "other port"
            record 4 1 "+++"
            record 6 1 "ATH")");
    EXPECT_EQ(modem.take(), "ATI%s\r");
    askToBeCalled();

    modem.expect("+++ATH\r");
    modem.setCarrier(false);
    modem.expect("ATDT9,0123");
    modem.setCarrier(true);
    modem.expect("ENTER USER NAME:");

    // Whoever calls next must not find the second login.
    modem.setCarrier(false);
    modem.expect(kLoggedOff + "ATH\r");
}

TEST_F(Modem, ACallerWhoDoesNotHangUpIsNotLetIn)
{
    start({portRecord(1, "VLX0", true)});
    askToBeCalled();
    // The carrier never drops here, so the menus give up and reset the modem without having
    // dialled.
    EXPECT_THAT(modem.expect(kReset), Not(HasSubstr("ATD")));
    EXPECT_FALSE(loggedIn());
}

TEST(ModemAnswers, AreHeardInWordsOrAsDigitsWhereverTheyStart)
{
    using enum menus::ModemAnswer;
    const struct {
        std::string_view heard;
        menus::ModemAnswer answer;
    } cases[] = {
        {"NO CARRIER", noCarrier}, {"3", noCarrier}, {"CONNOK", ok}, {"RINRING", ring}, {"\r\nCONNECT", connect},
    };
    TestWindow window;
    window.run([&] {
        Q935_init_messages();
        for (const auto& each : cases) {
            SCOPED_TRACE(each.heard);
            // One window serves all cases, so each answer must be used up completely before the
            // next is typed. "CONNOK" and "RINRING" need the search to start afresh in the middle
            // of a failed match.
            window.type(each.heard);
            EXPECT_EQ(menus::q935_modem_strings(&window, 60'000), each.answer);
        }
    });
}

} // namespace
} // namespace korva::test
