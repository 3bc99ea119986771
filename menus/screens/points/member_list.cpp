#include "menus/screens/points/member_list.h"

#include "foundation/memory/heap.h"
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/engine/list_screen.h"
#include "menus/screens/points/forcing.h"
#include "menus/screens/points/key_lists.h"
#include "menus/screens/points/point_types.h"

#include <algorithm>
#include <numeric>

namespace korva::menus {
namespace {

struct MemberKind {
    DisplayType type;
    win_member_list win_complex_record::*ranges;
    int column;
    int valueColumn;
    Text heading;
    Text detailTitle;
    Text forceTitle;
};
constexpr std::array kKinds{
    MemberKind{DisplayType::digitalInputs, &win_complex_record::digitalInputs, 4, 13, Text::digitalInputsHeading,
               Text::memberDigitalDetailTitle, Text::memberDigitalForceTitle},
    MemberKind{DisplayType::analogInputs, &win_complex_record::analogInputs, 31, 39, Text::analogInputsHeading,
               Text::memberAnalogDetailTitle, Text::memberAnalogForceTitle},
    MemberKind{DisplayType::counters, &win_complex_record::counters, 60, 69, Text::countersHeading,
               Text::memberCounterDetailTitle, Text::memberCounterForceTitle},
};
constexpr int kNoColumn = -1;
/// As the result of the screen: the cursor names another object now.
constexpr int kOtherObject = key::goTo;

/// The members of one kind, and the table that they are in.
struct Column {
    vr_point_cursor table;
    Buffer storage;

    [[nodiscard]] std::span<std::uint32_t> members() const
    {
        return {reinterpret_cast<std::uint32_t*>(storage.data()), storage.size() / sizeof(std::uint32_t)};
    }
};
using Columns = std::array<Column, kKinds.size()>;

/// False when memory is exhausted. WIN has checked that the ranges lie within their table.
bool q935_Count_CO_Points(const win_complex_record& object, const MemberKind& kind, Column& column)
{
    column.table.type = kind.type;
    vr_find_point_32(&column.table, 0);

    const win_member_list ranges = object.*kind.ranges;
    std::uint64_t count = 0;
    for (const win_member_range& range : ranges)
        count += range.count;
    if (count <= INT32_MAX / sizeof(std::uint32_t))
        column.storage = Buffer(count * sizeof(std::uint32_t));
    if (!column.storage)
        return false;

    std::uint32_t* next = column.members().data();
    for (const win_member_range& range : ranges) {
        std::iota(next, next + range.count, range.first.value());
        next += range.count;
    }
    return true;
}

/// The nearest column in that direction that has members.
int q935_NextColumn(const Columns& columns, int from, int step)
{
    for (int column = from + step; column >= 0 && column < std::ssize(columns); column += step)
        if (!columns[column].members().empty())
            return column;
    return kNoColumn;
}

const PointRights& objectRights()
{
    return pointType(DisplayType::complexObjects)->rights;
}

std::string titleOf(const vr_point_cursor& object)
{
    return formatText(Text::complexObjectTitle, object.index + 1);
}

class MemberList : public ListScreen {
public:
    MemberList(vr_wcb* window, win_handle* handle, vr_point_cursor& object, const Columns& columns)
        : ListScreen(window, {.firstRow = 6, .pinnedRows = 4, .scrollShortfall = 3}, 0), handle_(handle),
          object_(object), columns_(columns), current_(q935_NextColumn(columns, kNoColumn, 1))
    {
    }

private:
    [[nodiscard]] std::uint32_t countOf(int column) const { return columns_[column].members().size(); }
    [[nodiscard]] std::uint32_t count() const override { return countOf(current_); }
    [[nodiscard]] std::uint32_t lineCount() const override { return std::max({countOf(0), countOf(1), countOf(2)}); }

    void drawHeadings() override
    {
        drawFrame(titleOf(object_).c_str(), text(shape_.hint), di_menu_key_list);
        const int top = window_->virtualRow;
        for (const MemberKind& kind : kKinds)
            shadow_.put(top + 2, kind.column, text(kind.heading), Attribute::reverse);
        shadow_.put(top + 3, kKinds[0].column, formatText(Text::memberTotals, countOf(0), countOf(1), countOf(2)));
        shadow_.put(top + 4, kKinds[0].column, text(Text::memberHeading));
    }

    void drawLine(std::uint32_t line, int row) override
    {
        const CellStyle style{.percent = window_->displayMode == DisplayMode::percent, .member = true};
        for (int column = 0; column < std::ssize(kKinds); ++column) {
            if (line >= countOf(column))
                continue;
            const MemberKind& kind = kKinds[column];
            const Point point = pointAt(columns_[column].table, columns_[column].members()[line]);
            shadow_.put(row, kind.column, formatted("%-8u", point.index + 1),
                        point.has(win::kForced) ? Attribute::blink : Attribute::normal);
            shadow_.put(row, kind.valueColumn, pointType(kind.type)->list.value(point, style),
                        column == current_ ? lookOf(line) : Attribute::normal);
        }
    }

    int react(int key) override
    {
        const bool mayChange = permitted(window_, Right::change, objectRights().change);
        switch (withLetters(key, "G")) {
        case key::left:
        case key::right:
            if (const int column = q935_NextColumn(columns_, current_, key == key::left ? -1 : 1); column != kNoColumn)
                current_ = column;
            return kRefresh;
        case key::goTo:
            return goToObject();
        case kDetailWanted:
            return permitted(window_, Right::view, objectRights().detail) ? edit(key) : q935_access_denied(window_);
        case kForceWanted:
            return mayChange ? edit(key) : q935_access_denied(window_);
        case kUnforceKey:
            return mayChange ? q935_unforce({window_, handle_, member(), object_.index}) : q935_access_denied(window_);
        default:
            return ListScreen::react(key);
        }
    }

    [[nodiscard]] vr_point_cursor member() const
    {
        vr_point_cursor cursor = columns_[current_].table;
        cursor.index = columns_[current_].members()[cursor_];
        return cursor;
    }

    int goToObject()
    {
        const std::uint32_t before = object_.index;
        const int event = askForNumber(object_.index, object_.count);
        return object_.index != before ? leave(kOtherObject) : event;
    }

    int edit(int wanted)
    {
        const auto members = columns_[current_].members();
        vr_point_cursor point = member();
        while (wanted == kDetailWanted || wanted == kForceWanted) {
            point.mode = wanted == kDetailWanted ? EditorMode::detail : EditorMode::forceMember;
            wanted = q935_system_basic_force(window_, &point, object_.index, members);
        }
        cursor_ = q935_GetCOIndex(members, point.index) - 1;
        return wanted == key::escape ? key::redraw : wanted;
    }

    win_handle* handle_;
    vr_point_cursor& object_;
    const Columns& columns_;
    int current_;
};

int displayMembers(vr_wcb* window, win_handle* handle, vr_point_cursor& object)
{
    const auto& record = pointAt(object, object.index).as<win_complex_record>();
    Columns columns;
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (!q935_Count_CO_Points(record, kKinds[i], columns[i]))
            return leaveWithMessage(window, text(Text::noMemory));
    if (q935_NextColumn(columns, kNoColumn, 1) == kNoColumn)
        return nothingToDisplay(window, titleOf(object).c_str(), text(Text::complexObjectUndefined));
    return MemberList(window, handle, object, columns).run();
}

} // namespace

int q935_display_co_point_data(vr_wcb* window, vr_point_cursor* object)
{
    if (!demand(window, Right::view, objectRights().list))
        return key::escape;
    return withWin(window, [&](win_handle* handle) {
        int result = kOtherObject;
        while (result == kOtherObject) {
            result = displayMembers(window, handle, *object);
            vr_set_virtual_row_32(window, 1);
        }
        return result;
    });
}

std::uint32_t q935_GetCOIndex(std::span<const std::uint32_t> members, std::uint32_t point)
{
    const auto found = std::ranges::find(members, point);
    return found != members.end() ? found - members.begin() + 1 : 0;
}

Text memberTitle(DisplayType type, EditorMode mode)
{
    const auto kind = std::ranges::find(kKinds, type, &MemberKind::type);
    if (kind == kKinds.end())
        return mode == EditorMode::detail ? Text::genericDetailTitle : Text::genericForceTitle;
    return mode == EditorMode::detail ? kind->detailTitle : kind->forceTitle;
}

} // namespace korva::menus
