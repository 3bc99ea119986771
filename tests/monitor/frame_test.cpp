#include "foundation/config/partitions.h"
#include "monitor/frame.h"
#include "tests/support/console.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

TEST(MonitorFrame, ProtectedNamesAreJudgedByTheirOwnForm)
{
    // A load may switch between the kinds of configuration under processes that keep their names.
    for (const int single : {1, 0}) {
        cfg_IsSingleNode = single;
        for (const char* name : {"ROOT", "MON ", "Q962-P-00", "{1}ROOT", "{5}Q983", "{*}R983", "{?}WDOG"})
            EXPECT_EQ(J685_Is_Protected(name), 1) << name << " " << single;
        for (const char* name : {"root", "MON", "{1}MON", "{x}ROOT", "{1}", "1}ROOT", "R", ""})
            EXPECT_EQ(J685_Is_Protected(name), 0) << name << " " << single;
    }
    cfg_IsSingleNode = 1;
}

TEST(MonitorFrame, ReadlineCutsAtTheLineEndAndPassesOtherResultsOn)
{
    Peer peer = Peer::remote();
    J685_Input_Buffer.fd = peer.fd();
    char line[5];
    peer.type("abc\r\n12345");
    EXPECT_EQ(J685_Readline(line, sizeof line), 3);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(J685_Readline(line, sizeof line), 5);
    peer.hangUp();
    EXPECT_EQ(J685_Readline(line, sizeof line), -1);
}

TEST(MonitorFrame, OnlyThePrintingServicesExist)
{
    const struct {
        int code;
        CommandStatus status;
        const char* shown;
    } cases[] = {
        {2, 256, "J685_Monitor_Services: J685_GET_GLOBALS not implemented\n"},
        {6, 0, "100%\n"},
        {7, 0, "100%"},
        {8, 256, "J685_Monitor_Services: J685_SIGNAL_MON not implemented\n"},
        {-1, 256, "J685_Monitor_Services: unknown command 0xFFFFFFFF\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(J685_Monitor_Services(c.code, "100%"), c.status);
        EXPECT_EQ(takeConsoleOutput(), c.shown);
    }
}

} // namespace
} // namespace korva::test
