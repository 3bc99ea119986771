#include "foundation/config/partitions.h"
#include "foundation/executive/events.h"
#include "foundation/executive/exchange.h"
#include "foundation/executive/suspension.h"
#include "foundation/support/text.h"
#include "monitor/commands/exchange_commands.h"
#include "tests/shell/script.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"

namespace korva::test {
namespace {

class ProcessCommands : public testing::Test {
protected:
    ProcessCommands()
    {
        loadConfiguration("table Q846_IF size=16\n field n u8\n record 1");
        startShell();
    }

    Pid startListener(p2vName name)
    {
        return startProcess(name, 180, [this] {
            while (wait_v(~0U, kAnyEvent, kNoTimeLimit, &heard_) == p2vStatus::ok) {
            }
        });
    }

    static bool suspended(Pid pid) { return status_p(pid) & kProcessSuspended; }

    std::uint32_t heard_ = 0;
};

TEST_F(ProcessCommands, AProcessIsNamedByItsNameItsApplicationIdOrItsId)
{
    const Pid plain = startListener("DCA1");
    const Pid encoded = startListener(p2vName::fromWord(0xA07B5802));
    for (const auto& [text, pid] :
         {std::pair<std::string, Pid>{"DCA1", plain}, {"a123-X-2", encoded}, {formatted("%x", number(plain)), plain}}) {
        EXPECT_EQ(runCommand("sp " + text).value, 0);
        EXPECT_TRUE(suspended(pid)) << text;
        EXPECT_EQ(runCommand("rp " + text).value, 0);
        EXPECT_FALSE(suspended(pid)) << text;
    }
    expectDialogue({{"sp none", "ERROR: Unknown PID/Name ('none')\n", 10}, malformed("rp 1234abcd")});
}

TEST_F(ProcessCommands, CpChangesAPriorityOnlyToAValidOne)
{
    const Pid pid = startListener("DCA1");
    expectDialogue({
        {"cp DCA1 200", "Change Successful for 'DCA1': New Priority:200 (0xc8)\n"},
        malformed("cp DCA1 256"),
        malformed("cp DCA1 high"),
    });
    int priority = 0;
    priority_p(pid, 0, &priority);
    EXPECT_EQ(priority, 200);
}

TEST_F(ProcessCommands, SpAloneStopsAllButTheProtectedProcesses)
{
    const Pid application = startListener("DCA1");
    const Pid root = startListener("ROOT");
    systemState() = kStateActive | kStateRedundant;
    expectDialogue({{"sp", StartsWith("CAUTION: If the standby CCU has become active")}});
    EXPECT_TRUE(suspended(application));
    EXPECT_FALSE(suspended(root));
    EXPECT_TRUE(systemState() & kStateServiceMode);
}

TEST_F(ProcessCommands, VpSignalsSixteenBits)
{
    startListener("DCA1");
    expectDialogue({
        {"vp DCA1 zz", "ERROR: Invalid event zz\n"},
        {"vp DCA2 1", "ERROR: Invalid process name or PID: 'DCA2'\n"},
        {"vp DCA1 12345", ""},
    });
    EXPECT_EQ(heard_, 0x2345U);
}

TEST_F(ProcessCommands, ListingsSelectByNameOrId)
{
    const Pid pid = startListener("DCA1");
    startListener("DPA1");
    const auto onlyDca = testing::AllOf(HasSubstr("DCA1"), Not(HasSubstr("DPA1")));
    expectDialogue({
        {"qp", HasSubstr("DPA1")},
        {"qp DC", onlyDca},
        {formatted("qp %x", number(pid)), onlyDca},
        {"i", HasSubstr("DPA1")},
        {"i DCA1", onlyDca},
        {formatted("w %08x", number(os::taskNameToId("DCA1"))), onlyDca},
        {"i 1234", "Task not found.\n"},
        {"qs", HasSubstr("Semaphore List")},
        {"cn 1", StartsWith("This is a non-partitioned KORVA configuration."), 1},
    });
}

TEST_F(ProcessCommands, MessagesArePostedWithoutWaitingAndTakenInOrder)
{
    Xid xid = Xid::none;
    create_x("BOX+", kExchangeLimited, 2, &xid);
    expectDialogue({
        {"sx BOX+ 1 2 3 ffffffff", ""},
        {formatted("jx %x a b c d", number(xid)), ""},
        {"sx BOX+ 0 0 0 0", StartsWith("ERROR: Cannot post to exchange!\nCannot post to exchange!\n"), 6},
        {"jx BOX+ 0 0 0 0", StartsWith("ERROR: Could post to exchange!\n"), 6},
        {"qx BOX+ /S", HasSubstr("BOX+")},
        malformed("qx BOX+ /x"),
        {"rx BOX+", "BOX+     :  0000000A 0000000B 0000000C 0000000D \n"},
        {"rx BOX+", "BOX+     :  00000001 00000002 00000003 FFFFFFFF \n"},
        {"sx BOX+ 1 2 3", "ERROR: J685_Sx_Common_Many: argc 5 != 6 failure\n"},
        {"sx BOX+ 1 2 3 zz", "ERROR: Message verification"},
        {"sx xyz 1 2 3 4", "ERROR: Invalid XID\n"},
        {"sx 12ab 1 2 3 4", "ERROR: Invalid XID or exchange name: 0x000012ab\n"},
        {"rx BOX+", "BOX+     :  No messages\n"},
        {"rx 12ab", StartsWith("Invalid ID!"), 4},
        badNumber("rx xyz"),
    });
}

TEST_F(ProcessCommands, OnlyReadWriteSeesWhatWaitsInAnExchange)
{
    Xid xid = Xid::none;
    create_x("BOX+", kExchangeLimited, 2, &xid);
    expectDialogue({{"sx BOX+ 1 2 3 ffffffff", ""}, {"qx BOX+", HasSubstr(" 00000003 ffffffff\n")}});
    for (const AccessLevel level : {AccessLevel::readOnly, AccessLevel::maintenance})
        expectDialogue(level, {{"qx BOX+", AllOf(HasSubstr("BOX+"), Not(HasSubstr("ffff")))}});
}

TEST_F(ProcessCommands, TestWaitsForTheToolToHandTheConsoleBack)
{
    startProcess("TOOL", 180, [] {
        wait_v(kTestToolEvent, kAnyEvent, kNoTimeLimit, nullptr);
        pause_p(5000);
        os::semGive(test_tool_Sem);
        pause_p(60'000);
    });
    EXPECT_GE(ticksTakenBy([] { expectDialogue({{"test TOOL", "\nWelcome back to the KORV Shell!\n\n"}}); }), 5000U);
    expectDialogue(
        {{"test TOOL", "Target process is not waiting for a signal.\n"}, {"test NONE", StartsWith("Invalid ID!"), 4}});
}

} // namespace
} // namespace korva::test
