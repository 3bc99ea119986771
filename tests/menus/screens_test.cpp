/*
 * Checks the building blocks of the screens without the rest of the system: the shadow that saves
 * output, the display and editing of generic values, the scrolling of lists, and the lists over
 * event, change and user logs. Each test runs the code inside a TestWindow, with keys typed ahead,
 * and judges it by the text written, the window's top row or the state of a ring. Rings are built
 * in local storage and handed over through window.tables, so a test can inspect them afterwards.
 */
#include "menus/screens/engine/list_screen.h"
#include "menus/screens/engine/shadow.h"
#include "menus/screens/generic/fields.h"
#include "menus/screens/generic/values.h"
#include "menus/screens/screens.h"
#include "menus/screens/system/buffer_types.h"
#include "tests/menus/test_window.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using namespace menus;
using testing::HasSubstr;
using win::GenericType;

// Values are stored high byte first. The text fills the front and the rest stays zero, so "\x80"
// alone is the lowest 32-bit integer. The text must not be longer than the value.
win_generic_value bytes(std::string_view text)
{
    win_generic_value value{};
    std::ranges::copy(text, value.bytes.begin());
    return value;
}

using namespace std::string_view_literals;

// The first pass sends "a" and then "b [2": the escape becomes a blank, and what lies beyond the
// right edge is cut off. Row 22 is outside the window, and the second pass repeats what is already
// shown, so neither sends anything. The new attribute sends "a" again, and so does the same call
// after forget().
TEST(Shadow, SendsOnlyWhatChangedAndNothingThatCouldSteerTheTerminal)
{
    TestWindow window;
    window.run([&] {
        Shadow shadow(&window, kScreenColumns);
        for (int pass = 0; pass < 2; ++pass) {
            shadow.put(2, 1, "a");
            shadow.put(3, 77, "b\033[2J");
            shadow.put(22, 1, "below the window");
        }
        shadow.put(2, 1, "a", Attribute::reverse);
        shadow.forget();
        shadow.put(2, 1, "a", Attribute::reverse);
    });
    EXPECT_EQ(window.written, "ab [2aa");
}

TEST(GenericValues, ReadAsTheirVariationSays)
{
    // The suffix on some literals keeps their zero bytes; a plain literal would end at the first
    // one. 0xC8 is 200 - 256 = -56 as a signed byte, and 0x07E8 in the time is the year 2024.
    const struct {
        GenericType type;
        std::string_view bytes;
        std::string_view precise;
    } cases[] = {
        {GenericType::boolean, "\1", "1"},
        {GenericType::bits2, "\2", "10"},
        {GenericType::bits32, "\x80\0\0\1"sv, "1000 0000 0000 0000 0000 0000 0000 0001"},
        {GenericType::uint8, "\xFF", "       255"},
        {GenericType::uint16, "\xFF\xFE", "     65534"},
        {GenericType::int8, "\xC8", "       -56"},
        {GenericType::int16, "\xFF\xFE", "        -2"},
        {GenericType::int32, "\x80", "-2147483648"},
        {GenericType::float32, "\x3F\xC0", "1.50000000E+00"},
        {GenericType::float64, "\xC0\x04", "-2.500000000000000000E+00"},
        {GenericType::float32, "\x7F\x80\0\0"sv, "       INF"},
        {GenericType::systemTime, "\x07\xE8\x02\x1D\0\x17\x3B\x01\x03\xE7"sv, "23:59:01:999  2024/02/29"},
        {GenericType::text, "", "Empty Field"},
        {GenericType::binary, "", "Unsupported"},
        {GenericType{999}, "", "Unsupported"},
    };
    TestWindow window;
    window.run([&] {
        // The texts are initialised before anything is formatted or displayed.
        Q935_init_messages();
        for (const auto& each : cases)
            EXPECT_EQ(q935_sprintf_generic_value({.type = each.type, .value = bytes(each.bytes)}, true), each.precise);
        EXPECT_STREQ(variationName(GenericType{999}), "N/A       ");
    });
}

TEST(GenericValues, AreEditedWithinTheirRange)
{
    constexpr std::optional<std::string_view> kRefused;
    // Bit strings need their full number of digits, with the blank after the fourth of eight. A
    // signed byte also takes 200 as the pattern 0xC8, but not -129. The time is typed from hour to
    // millisecond, then year, month and day; 29 February passes in 2000 but not in 2100, which is
    // no leap year.
    const struct {
        GenericType type;
        std::string_view typed;
        std::optional<std::string_view> bytes;
    } cases[] = {
        {GenericType::boolean, "1\r", "\1"},
        {GenericType::boolean, "2\r", kRefused},
        {GenericType::bits2, "11\r", "\3"},
        {GenericType::bits8, "1010 1100\r", "\xAC"},
        {GenericType::bits8, "10101 100\r", kRefused},
        {GenericType::bits8, "11\r", kRefused},
        {GenericType::uint8, "256\r", kRefused},
        {GenericType::uint16, "65535\r", "\xFF\xFF"},
        {GenericType::int8, "200\r", "\xC8"},
        {GenericType::int8, "-129\r", kRefused},
        {GenericType::int32, "-2\r", "\xFF\xFF\xFF\xFE"},
        {GenericType::float32, "1.5\r", "\x3F\xC0"},
        {GenericType::float32, "1e39\r", kRefused},
        {GenericType::float64, "-2.5\r", "\xC0\x04"},
        {GenericType::float64, "-1.797693134862315e+308\r", kRefused},
        {GenericType::systemTime, "23\r59\r1\r999\r2000\r2\r29\r", "\x07\xD0\x02\x1D\0\x17\x3B\x01\x03\xE7"sv},
        {GenericType::systemTime, "0\r0\r0\r0\r2100\r2\r29\r", kRefused},
        {GenericType::systemTime, "0\r0\r0\r0\r1988\r", kRefused},
        {GenericType::systemTime, "24\r", kRefused},
    };
    TestWindow window;
    window.run([&] {
        Q935_init_messages();
        for (const auto& each : cases) {
            SCOPED_TRACE(each.typed);
            // The window is shared by all rows, so a range message from an earlier one has to be
            // removed first.
            window.written.clear();
            // A refused value shows a message that waits for a key, which the added blank
            // supplies.
            window.type(std::string(each.typed) + (each.bytes ? "" : " "));
            GenericCopy copy({.type = each.type});
            EXPECT_EQ(q935_get_generic_field(&window, 5, 36, copy), each.bytes ? key::enter : key::escape);
            if (each.bytes)
                EXPECT_EQ(copy.value.bytes, bytes(*each.bytes).bytes);
            else
                EXPECT_THAT(window.written, HasSubstr("OUT OF RANGE"));
        }
    });
}

std::string repeated(std::string_view key, int times)
{
    std::string keys;
    for (int i = 0; i < times; ++i)
        keys += key;
    return keys;
}

/// A hundred entries, one a line, which draw nothing.
class PlainList : public ListScreen {
public:
    // Passes the geometry on unchanged, so that the scrolling rules can be tested apart from any
    // real list.
    PlainList(vr_wcb* window, int firstRow, int pinnedRows, int scrollShortfall)
        : ListScreen(window, {.firstRow = firstRow, .pinnedRows = pinnedRows, .scrollShortfall = scrollShortfall}, 0)
    {
    }

private:
    [[nodiscard]] std::uint32_t count() const override { return 100; }
    void drawHeadings() override {}
    void drawLine(std::uint32_t, int) override {}
};

// Starting from top row 1, 14 steps down lead from row 8 to row 22, just below the window, and the
// window moves on by 10 to row 11. The members also reach row 22, with 16 steps from row 6, but
// the shortfall of 3 reduces the move to 7, which gives row 8.
TEST(ListScreen, ACursorThatStepsOutOfTheWindowTakesItAlongByHalfItsRowsOrLess)
{
    const struct {
        std::string_view list;
        int rows;
        int firstRow;
        int pinnedRows;
        int scrollShortfall;
        std::string keys;
        // The expected first row of the window once the typed keys are used up.
        int top;
    } cases[] = {
        {"points, down", kFullWindowRows, 8, 1, 0, repeated(kDown, 14), 11},
        {"points in half a window, down and up", kHalfWindowRows, 8, 1, 0, repeated(kDown, 8) + repeated(kUp, 4), 6},
        {"members, down", kFullWindowRows, 6, 4, 3, repeated(kDown, 16), 8},
        {"members in half a window, down", kHalfWindowRows, 6, 4, 3, repeated(kDown, 5), 3},
        {"a jump, to the middle", kFullWindowRows, 8, 1, 0, "\x05", 87},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.list);
        TestWindow window;
        window.rows = each.rows;
        window.type(each.keys);
        window.run([&] { PlainList(&window, each.firstRow, each.pinnedRows, each.scrollShortfall).run(); });
        EXPECT_EQ(window.virtualRow, each.top);
    }
}

template <typename Ring, std::int16_t kCapacity>
struct RingWithRoom {
    // Nothing refers to room by name: it is the storage behind the header into which the ring puts
    // its entries, so it has to follow ring directly.
    Ring ring{{.capacity = kCapacity}};
    std::array<typename Ring::Entry, kCapacity> room{};
};

void display(TestWindow& window, DisplayType type)
{
    window.run([&] {
        Q935_init_messages();
        vr_point_cursor cursor;
        // The keys run out while the list is open, and the window is then closed, which the list
        // reports as a log-out.
        EXPECT_EQ(vr_display_data(&window, &cursor, type), key::logOut);
    });
}

// Five entries go into four places, so the blank one is overwritten. The rest is out of order:
// point 1 is from the day before, and points 3 and 2 are a millisecond apart. The screen shows
// point numbers one higher, hence "2", "4", "3", "1".
TEST(BufferLists, TheSequenceOfEventsIsSortedInACopy)
{
    RingWithRoom<SoeRing, 4> soe;
    soe.ring.append({});
    soe.ring.append({0, {2025, 1, 1}, {0, 0, 0, 1}, 0, 1});
    soe.ring.append({1, {2024, 12, 31}, {0, 23, 0, 0}, 500, 0});
    soe.ring.append({2, {2025, 1, 1}, {0, 0, 0, 0}, 7, vr_soe_entry::kMarker});
    soe.ring.append({3, {2025, 1, 1}, {0, 0, 0, 0}, 6, 1});
    TestWindow window;
    window.tables.soe = &soe.ring;
    display(window, DisplayType::soeBuffer);

    for (const char* line :
         {"2   24/12/31 23:00:00:500   OFF    ++No description", "4   25/01/01 00:00:00:006   ON ",
          "3   25/01/01 00:00:00:007   ON     WIN_1_BUFFER_OVERFLOW Event", "1   25/01/01 00:00:01"}) {
        ASSERT_THAT(window.written, HasSubstr(line));
        // Cutting off everything before the match makes the next search start there, which checks
        // the order of the lines too. The assertion above must stop the test first if a line is
        // missing.
        window.written.erase(0, window.written.find(line));
    }
    // The oldest entry is still in front, so the sorting has not touched the ring itself.
    EXPECT_EQ(soe.ring[0].point, 0U);
}

// After eight entries the ring holds points 3 to 7, and two steps down put the cursor on 5. Point
// 8 then pushes out 3 before the delete key arrives. Deleting up to point 5 leaves 6, 7 and 8;
// counting three entries from the front would have removed 6 as well.
TEST(BufferLists, DeletingGoesUpToTheEntryUnderTheCursorThoughTheRingMovesOn)
{
    RingWithRoom<CosRing, 5> cos;
    for (std::uint32_t point = 0; point < 8; ++point)
        cos.ring.append({point});
    TestWindow window;
    window.tables.cos = &cos.ring;
    window.type(kDown + kDown);
    // Takes the place of the window's master, which would close the window when the keys run out.
    startProcess("PLNT", 250, [&] {
        p2vMsg request{};
        // The request arrives when the two cursor keys are used up, so the new entry comes after
        // the cursor has moved and before the deletion.
        req_x(window.requests.exchange, &request, kWait, kNoTimeLimit);
        cos.ring.append({8});
        window.type("\x15");
    });
    display(window, DisplayType::cosBuffer);

    ASSERT_EQ(cos.ring.size(), 3);
    EXPECT_EQ(cos.ring[0].point, 6U);
}

TEST(BufferLists, TheUserLogIsWideAndCannotBeDeleted)
{
    RingWithRoom<UserEventRing, 2> log;
    UserEventRecord event{.type = UserEventType::KORVCMD, .date = {2024, 3, 1}, .userName = "ann"};
    setText(event.text, std::string(60, 'x') + "end");
    log.ring.append(event);
    TestWindow window;
    window.tables.userEvents = &log.ring;
    // The first key moves the view to the right, where the end of the long text appears; the
    // second is the delete key, which this list must ignore.
    window.type("\x01\x15");
    display(window, DisplayType::userLog);

    EXPECT_THAT(window.written, HasSubstr("xend"));
    EXPECT_EQ(log.ring.size(), 1);
}

} // namespace
} // namespace korva::test
