#include "monitor/diagnostics/line_display.h"

#include <gtest/gtest.h>

namespace korva::scope {
namespace {

TEST(LineDisplay, ShowsCharactersErrorsAndEvents)
{
    const struct {
        Settings settings;
        std::vector<Item> items;
        const char* shown;
    } cases[] = {
        {{}, {0x4041, 0x00C8}, "\x1b[0m41 \x1b[7mC8 "},
        {{.ascii = true}, {0x4041, 0x400D, 0x40C1}, "\x1b[0mA  0D C1 "},
        {{}, {0x4400, 0x4600, 0x4800, 0x5000, 0xC200}, "\x1b[0mPA OV FR BR OF "},
        {{.width = 5}, {1, 2, 3, 4, 5, 6}, "\x1b[7m01 02 03 04 05 \r\n06 "},
        {{.newLineAtSent = true}, {1, 0x41D2, 2, 0x4003, 4}, "\x1b[7m01 02 \x1b[0m03 \x1b[7m\r\n04 "},
        {{.driverEvents = true}, {0x41D2, 0x4143, 0x4001}, "\x1b[0m\x1b[42m[R:ON]\x1b[41m[C:OFF]\x1b[49m01 "},
        {{.width = 5, .driverEvents = true}, {0x4302, 0x4907}, "\x1b[0m\x1b[44m[DSTR2]\x1b[46m[EVT:07]\a\x1b[49m\r\n"},
        {{.driverEvents = true}, {0x5105, 0x51FF, 0x5301}, "\x1b[0m\x1b[41m[DBG5]\x1b[49m\r\n\x1b[41m[UNK1]"},
        {{.ascii = true, .driverEvents = true}, {0x6141, 0x6101}, "\x1b[0m[$A ][$01]"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(Display(each.settings).show(each.items), each.shown);
}

} // namespace
} // namespace korva::scope
