// On virtual time every key can wait for its turn, so that none is lost to a full type-ahead buffer.
#include "tests/menus/running_menus.h"
#include "tests/support/data_service.h"

#include <random>
#include <set>

namespace korva::test {
namespace {

using win::GenericType;

// Stops output on a line with flow control, so it may not turn up among the random bytes.
constexpr char kXoff = 0x13;
constexpr int kKeysPerPort = 50'000;
// The carriage return is part of the keys but not of the password; the test trims it off before
// storing the password for the user.
constexpr std::string_view kPasswordKeys = "go\r";

/// Mostly what the screens act on. Logging out and XOFF are left out: they would swallow all that follows.
class Typist {
public:
    // The standard fixes the output of this generator for a given seed, so a run can be repeated
    // key for key.
    explicit Typist(unsigned seed) : dice_(seed) {}

    std::string next()
    {
        // A character listed several times is picked more often, so repetition sets the weights.
        constexpr std::string_view kCommon = "\4\4\4\6\6\6\25\25\25\25\7\1\2\5\16\20\30\32\r\r\r\r\r\r  0123456789-.";
        // One roll decides the kind of key: 0 and 1 plan a sequence, 2 and 3 give a control key, 4
        // to 19 a cursor key, 20 to 25 a random byte, and the rest comes from the common keys.
        // While a sequence is planned the roll has no effect.
        const unsigned percent = dice_() % 100;
        if (planned_.empty() && percent == 0)
            planned_ = std::string("\24\24") + (dice_() % 4 ? '1' : '2') + pick("123456789AA");
        if (planned_.empty() && percent == 1)
            planned_ = kPasswordKeys;
        if (!planned_.empty())
            return takePlanned();

        if (percent < 4)
            return {pick("\33\33\33\17\27\22\6")};
        if (percent < 20)
            return std::string("\33[") + pick("ABBCD");
        const char any = static_cast<char>(dice_());
        // A random byte that would log out or stop the output is replaced by a common key.
        return {percent < 26 && any != '\f' && any != kXoff ? any : pick(kCommon)};
    }

    // Overwrites whatever was planned, so that no rest of a menu jump gets into the password.
    void answerPassword() { planned_ = kPasswordKeys; }

private:
    char pick(std::string_view keys) { return keys[dice_() % keys.size()]; }

    std::string takePlanned()
    {
        // Needs a planned sequence; next() checks that before it calls.
        const std::string key = planned_.substr(0, 1);
        planned_.erase(0, 1);
        return key;
    }

    std::mt19937 dice_;
    std::string planned_;
};

void definePoints(PointOwner& owner)
{
    owner.defineObject(0, {2, 30}, {0, 3}, {1, 2});
    owner.defineObject(1, {});
    owner.defineText(0, std::string(150, 'x'), 150);
    // Gives points 1 to 6 one type each, so that the screens meet values of different kinds.
    std::uint32_t point = 1;
    for (const GenericType type : {GenericType::bits32, GenericType::int8, GenericType::float32, GenericType::float64,
                                   GenericType::systemTime, GenericType::binary})
        owner.define(point++, type, {});
}

using RandomKeys = RunningMenus;

TEST_F(RandomKeys, LeaveBothPortsAnswering)
{
    // Clears bit 4 of the view rights, so that the random keys cannot open the shell from the
    // menus.
    constexpr std::uint32_t kAllButTheShell = ~(1U << 4);
    user.permissions[0] = {kMenusApplication, UINT32_MAX, kAllButTheShell};
    setText(user.confirmationPassword, trim(kPasswordKeys));
    std::vector ports{portRecord(1, "VLX0"), portRecord(2, "VLX1")};
    ports[0].baudRate = ports[1].baudRate = 38400;
    ports[1].displayMode = DisplayMode::percent;
    Peer terminals[] = {Peer(1), Peer(2)};
    start(ports, winTables({.owners = {owning({90, 5, 40, 3, 2, 20, 2, 8})}, .lockGroups = {{1, 0, 2}}}));
    PointOwner owner;
    definePoints(owner);
    owner.write(win::kSecondCcuStatus, win_system_status{.secondCcu = number(win::CcuState::standby)});
    for (Peer& terminal : terminals)
        logIn(terminal);

    // A text leaves the set once either port has shown it; any that remains names a screen the
    // keys never reached.
    std::set<std::string> unseen{"Digital Output Force", "Counter Force", "Complex Object AI Force",
                                 "Variable Data Force",  "COS Buffer",    "User Log",
                                 "Device Status Detail", "Database Sync", "Window_change"};
    Typist typists[] = {Typist(1), Typist(2)};
    for (int i = 0; i < kKeysPerPort; ++i) {
        for (int port = 0; port < 2; ++port) {
            // The output is taken before the next key is chosen, so that a question for the
            // password is answered at once and not with a random key.
            const std::string shown = terminals[port].take();
            std::erase_if(unseen, [&](const std::string& text) { return shown.find(text) != std::string::npos; });
            if (shown.find("enter your password") != std::string::npos)
                typists[port].answerPassword();
            terminals[port].type(typists[port].next());
        }
        // 50,000 rounds of 200 ticks make 10,000 seconds of virtual time.
        os::taskDelay(200);
    }
    EXPECT_THAT(unseen, testing::IsEmpty());
    EXPECT_FALSE(owner.commands.empty());

    for (Peer& terminal : terminals) {
        // Backs out of whatever the keys left open. The ten pauses add up to 60 seconds, less than
        // the user's 100 seconds without a key.
        for (int i = 0; i < 10; ++i) {
            terminal.type("\33");
            os::taskDelay(6000);
        }
        terminal.take();
        // The literal is split because an octal escape takes up to three digits: "\2418" would
        // begin with the byte \241.
        terminal.type("\24"
                      "18");
        terminal.expect("PRIMARY CCU:");
    }
}

} // namespace
} // namespace korva::test
