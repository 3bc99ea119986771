/*
 * Checks how keys typed into a simulated window become field values and menu choices. Keys are
 * queued on a TestWindow first, then the input call runs inside window.run, and the returned key,
 * the stored value and the recorded output are compared with a table. The field tests go through
 * edit(); the password and menu tests call the menus directly.
 */
#include "tests/menus/test_window.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Queues the keys before the field starts, because the call inside run() reads them from the
// window. The trailing pack carries the choice table that "%T" needs and is empty for the other
// formats.
template <typename... Table>
int edit(TestWindow& window, const std::string& keys, const char* format, void* value, Table... table)
{
    int key = 0;
    window.type(keys);
    window.run([&] { key = vr_get_field_32(&window, true, true, 5, 1, format, value, table...); });
    return key;
}

TEST(Field, NumbersChangeOnlyOnEnterAndWithinTheirRange)
{
    // The value starts at 42, and the first typed digit replaces it unless a cursor or delete key
    // came before. A full field keeps overwriting its last place, so "1234" in two columns leaves
    // 14. Without "l" the range is that of 16 bits: -32768 is stored and 32768 refused.
    const struct {
        const char* format;
        std::string keys;
        int key;
        std::int32_t value;
    } cases[] = {
        {"%6d", "73\r", key::enter, 73},
        {"%6d", "\r", key::enter, 42},
        {"%6d", "\b\r", key::enter, 4},
        {"%6d", kLeft + "9\r", key::enter, 492},
        {"%-6d", kRight + "\t9\r", key::enter, 492},
        {"%-6d", "\x7f\r", key::enter, 2},
        {"%-2d", "1234\r", key::enter, 14},
        {"%d", "12ab\r", key::enter, 12},
        {"%d", "abc\r", key::escape, 42},
        {"%d", "-32768\r", key::enter, -32768},
        {"%d", "32768\r ", key::escape, 42},
        {"%ld", "-2147483648\r", key::enter, INT32_MIN},
        {"%ld", "2147483648\r ", key::escape, 42},
        {"%lu", "4294967296\r ", key::escape, 42},
        {"%u", "65536\r ", key::escape, 42},
        {"%u", "-1\r ", key::escape, 42},
        {"%lX", "aF\r", key::enter, 0xAF},
        {"%o", "17\r", key::enter, 15},
        {"%6d", "7\033", key::escape, 42},
        {"%6d", "7" + kDown, key::down, 42},
        {"%6d", "7\x14", key::topMenu, 42},
        {"%lo", "", kBadField, 42},
        {"%s", "", kBadField, 42},
        {"%d ", "", kBadField, 42},
        {"%130d", "", kBadField, 42},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.format) + " " + testing::PrintToString(row.keys));
        // A new window for each row keeps leftover keys and earlier output from reaching the next
        // case.
        TestWindow window;
        std::int32_t value = 42;
        EXPECT_EQ(edit(window, row.keys, row.format, &value), row.key);
        EXPECT_EQ(value, row.value);
        // A trailing blank in the keys marks the rows that must show the range message; it is
        // there to answer it. In the other rows the message must be absent.
        EXPECT_EQ(window.written.find("OUT OF RANGE") != std::string::npos, row.keys.ends_with(' '));
    }
}

TEST(Field, FractionsAndChoices)
{
    TestWindow window;
    double wide = 1;
    float narrow = 1;
    std::int32_t choice = 1;
    const char* const choices[] = {"OFF", "ON ", nullptr};
    edit(window, "-2.5e3\r", "%26.18f", &wide);
    edit(window, "0.25\r", "%13.8hf", &narrow);
    // The table ends at its null pointer, so there are two choices, and one step on from entry 1
    // wraps to 0.
    edit(window, "x \r", "%T", &choice, choices);
    EXPECT_EQ(std::tuple(wide, narrow, choice), std::tuple(-2500.0, 0.25F, 0));

    // Index 2 is that of the null pointer itself, so the field is refused before any key is read.
    choice = 2;
    EXPECT_EQ(edit(window, "", "%T", &choice, choices), kBadField);
}

TEST(Field, AFullTextStaysInItsBufferAndAHiddenOneOffTheScreen)
{
    TestWindow window;
    // The array has no room for a terminator, so a field that wrote one would run past its end. Of
    // "abcdef" the first two letters stay and the third place ends with the last one typed, giving
    // "abf".
    std::array<char, 3> full = {'o', 'l', 'd'};
    edit(window, "abcdef\r", "%-3s", full.data());
    EXPECT_EQ(std::string(full.data(), 3), "abf");

    std::string password;
    window.type("secrex\bt\r");
    window.run([&] { menus::askText(&window, false, 9, 1, 128, password); });
    EXPECT_EQ(password, "secret");
    EXPECT_EQ(window.row(9), "******");
    EXPECT_THAT(window.written, Not(HasSubstr("sec")));
}

TEST(MenuSelection, MovesOverEmptyCellsAndScrolls)
{
    // Selections count from 1 down the first column of three, then down the second. Item 3 lies on
    // row 30, outside the window, so reaching it must scroll.
    const vr_menu_item items[] = {{2, 1, "1.", 4, "one"},    {}, {30, 1, "3.", 4, "three"}, {2, 40, "4.", 44, "four"},
                                  {3, 40, "5.", 44, "five"}, {}};
    const struct {
        std::string keys;
        int key, selection;
        bool scrolled;
    } cases[] = {
        {kDown + "\r", key::enter, 3, true},
        {kUp + "\033", key::escape, 1, false},
        {kRight + kDown + "\r", key::enter, 5, false},
        {"\x05\x02\r", key::enter, 1, false},
        {"\x0e\r", key::enter, 3, true},
        {"x4", key::enter, 4, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.keys));
        TestWindow window;
        int selection = 1;
        window.type(row.keys);
        window.run([&] { EXPECT_EQ(vr_get_menu_selection_32(&window, items, 3, 2, &selection), row.key); });
        EXPECT_EQ(selection, row.selection);
        EXPECT_EQ(window.virtualRow > 1, row.scrolled);
    }
}

} // namespace
} // namespace korva::test
