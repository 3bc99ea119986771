/*
 * Checks the text formatting and window output that the menus are built on, together with key
 * labels, scrolling, translated texts, access rights and subordinate processes. Output tests work
 * through a TestWindow: the code under test runs inside run(), and the screen rows are compared
 * afterwards. The pure calculations need no window process and are called directly.
 */
#include "foundation/support/text.h"
#include "menus/windows/line_format.h"
#include "tests/menus/test_window.h"
#include "tests/support/configuration.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

std::string line(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = menus::formatLine(format, arguments);
    va_end(arguments);
    return text;
}

TEST(LineFormat, ConvertsAsApplicationsExpect)
{
    const char* const states[] = {"OFF", "ON"};
    // The conversions differ from printf. A number too wide for its field becomes stars, and
    // binary digits are grouped in fours. For %s the width is the longest text allowed, so "abc"
    // under %2s gives "ab" and under %10s stays as it is, while the precision pads, so "ab" under
    // %.5s becomes five wide. %T takes an index and a table: 1 selects "ON". An unknown conversion
    // leaves its letter, a lone % at the end vanishes, and a line stops at 131 characters.
    const std::pair<std::string, std::string> cases[] = {
        {line("%6d", 1234567), "******"},
        {line("%04d|%+6d|% d", -42, 7, 7), "-042|    +7| 7"},
        {line("%-10lu|%u", 42, -1), "42        |4294967295"},
        {line("%ld", INT32_MIN), "-2147483648"},
        {line("%X %x %o %*d", 255, 255, 8, 3, 1), "FF ff 10   1"},
        {line("%08b|%b|%016b", 5, 31, 0xFFFF), "0000 0101|1 1111|1111 1111 1111 1111"},
        {line("%10s|%.5s|%-.5s|%2s|%-3.8s|", "abc", "ab", "ab", "abc", "a"), "abc|   ab|ab   |ab|a  |"},
        {line("%T%c%%%q", 1, states, '!'), "ON!%q"},
        {line(R"(\x41\102\\\'\z%)"), R"(AB\'z)"},
        {line(std::string(200, 'x').c_str()), std::string(131, 'x')},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(Display, PrintsOnlyWhatLiesInTheWindow)
{
    TestWindow window;
    window.rows = kHalfWindowRows;
    window.firstRow = kLowerWindowRow;
    // The window's first screen row is 12, so virtual row 6 lands on 6 - 5 + 12 = 13 and row 14 on
    // 21. Row 5 would fall on the title row and row 15 below the window. Plain output uses its own
    // start: 22 - 20 + 12 = 14.
    window.virtualRow = 5;
    window.plainVirtualRow = 20;
    window.run([&] {
        for (const int row : {5, 6, 14, 15})
            EXPECT_EQ(vr_printf_32(&window, Attribute::normal, row, 3, "%d", row) > 0, row == 6 || row == 14);
        EXPECT_EQ(vr_printf_32(&window, Attribute::normal, 7, 81, "beyond"), 0);
        vr_printf(&window, Attribute::normal, 22, 1, "plain");
        vr_display_title_32(&window, "Four");
    });
    EXPECT_EQ(window.row(12), std::string(25 + 15, ' ') + "Four");
    EXPECT_EQ(window.row(13), "  6");
    EXPECT_EQ(window.row(14), "plain");
    EXPECT_EQ(window.row(21), "  14");
}

TEST(Display, KeyLabelsFillTwoLinesAndTheRestIsDropped)
{
    const std::string label(38, 'k');
    const vr_key_entry wide{1, label.c_str(), 0};
    // Two wide labels and a blank make 77 characters and fit. On the second line the wide one
    // after "x" would reach 79, which is too many, and everything behind it is dropped as well,
    // even a short label. Key 2 has no text and takes no room but still counts as active.
    const vr_key_entry keys[] = {wide, {2, ""}, wide, wide, {3, "x", 0}, wide, {4, "dropped", 0}, {}};
    TestWindow window;
    window.run([&] { vr_display_active_keys_32(&window, KeySlot::screen, keys); });
    EXPECT_EQ(window.row(22), label + " " + label);
    EXPECT_EQ(window.row(23), label + " x");
    EXPECT_TRUE(vr_search_active_keys_32(&window, KeySlot::all, 2));
    EXPECT_FALSE(vr_search_active_keys_32(&window, KeySlot::master, 2));
}

TEST(Scrolling, KeepsARowInView)
{
    const struct {
        int before, row, after;
    } cases[] = {{1, 5, 1}, {1, 15, 10}, {1, 25, 22}, {20, 4, 1}, {20, 15, 10}};
    // Row 5 is already visible from row 1, so nothing moves. Row 15 gives 10 from either
    // direction, and the result says whether the window moved.
    for (const auto& [before, row, after] : cases) {
        vr_wcb window{.rows = kHalfWindowRows, .virtualRow = before};
        EXPECT_EQ(vr_reset_virtual_row_32(&window, row, 30), before != after);
        EXPECT_EQ(window.virtualRow, after);
    }
}

TEST(Texts, ALocalTextIsAFormatOnlyWithTheEnglishConversions)
{
    std::vector<std::array<char, 80>> local(367);
    // These conversions differ from the English text's, so the local text is passed over and the
    // English one used.
    setText(local[number(Text::awaitingAcks)], "%s%n");
    setText(local[number(Text::complexObjectTitle)], "Objet %ld");
    loadConfiguration("table LANGINFO\nfield english u16\nfield name text[5]\nrecord 0 FRAN,",
                      {tableOf("Q935WTXT", local)});
    Q935_init_messages();
    EXPECT_EQ(menus::formatText(Text::complexObjectTitle, -3), "Objet -3");
    EXPECT_EQ(menus::formatText(Text::awaitingAcks, 2), "waiting for 2 control ack(s)");
}

TEST(Access, TestsTheRightMaskOfTheRightApplication)
{
    UserRecord user{};
    // The entry sits in the fourth place to show that it is found by application number and not by
    // position. View holds bit 20 and change bit 0.
    user.permissions[3] = {.application = 935, .changeMask = 1, .viewMask = 1 << 20};
    EXPECT_TRUE(vr_access_check_lr(&user, 935, Right::view, 20));
    EXPECT_TRUE(vr_access_check_lr(&user, 935, Right::change, 0));
    EXPECT_FALSE(vr_access_check_lr(&user, 935, Right::change, 20));
    EXPECT_FALSE(vr_access_check_lr(&user, 936, Right::view, 20));
}

TEST(Subordinate, GetsTheWindowAndGivesItBack)
{
    // The subordinate moves the virtual row to 9 and returns its first response plus its argument.
    // The caller must receive that sum, 100 above redraw, and find its own row 4 and process name
    // restored.
    proc_desc descriptor{.priority = 100, .entry = +[](const StartArguments& arguments) {
                             vr_wcb* window = subordinateWindow(arguments);
                             vr_set_virtual_row_32(window, 9);
                             vr_jam_response_32(window, vr_get_response_32(window) + subordinateArgument(arguments));
                         }};
    TestWindow window;
    window.virtualRow = 4;
    window.run([&] {
        EXPECT_EQ(vr_call_subordinate_32(&window, &descriptor, 100), key::redraw + 100);
        // With no entry point the process cannot start; the caller gets topMenu and a message
        // instead of waiting for an answer.
        descriptor.entry = nullptr;
        EXPECT_EQ(vr_call_subordinate_32(&window, &descriptor, 0), key::topMenu);
    });
    EXPECT_THAT(window.written, testing::HasSubstr("unable to activate process - activate_p = 2"));
    EXPECT_EQ(window.virtualRow, 4);
    EXPECT_EQ(window.processName, p2vName("TWAa"));
}

} // namespace
} // namespace korva::test
