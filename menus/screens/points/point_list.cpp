// The list of the points of one type.
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/engine/list_screen.h"
#include "menus/screens/points/descriptions.h"
#include "menus/screens/points/forcing.h"
#include "menus/screens/points/key_lists.h"
#include "menus/screens/points/point_types.h"
#include "menus/screens/system/buffer_list.h"
#include "menus/screens/system/status_screens.h"

namespace korva::menus {
namespace {

constexpr std::size_t kDescriptionLength = 48;

class PointList : public ListScreen {
public:
    PointList(vr_wcb* window, win_handle* handle, vr_point_cursor& points, const PointType& type)
        : ListScreen(window, shapeFor(window, type), points.index), handle_(handle), points_(points), type_(type),
          descriptions_(type.descriptions)
    {
    }
    ~PointList() override { points_.index = cursor_; }

private:
    static Shape shapeFor(const vr_wcb* window, const PointType& type)
    {
        const bool devices = type.display == DisplayType::devices;
        return {.entriesPerLine = window->displayMode == DisplayMode::columns ? type.list.layout.cellsPerLine : 1,
                .hint = devices ? Text::selectDeviceHint : Text::selectPointHint,
                .goToPrompt = devices ? Text::enterDeviceNumber : Text::enterPointNumber};
    }

    [[nodiscard]] std::uint32_t count() const override { return points_.count; }
    [[nodiscard]] bool described() const { return shape_.entriesPerLine == 1; }
    /// How many columns lie to the left of a cell.
    [[nodiscard]] int indentOf(int cell) const { return cell * kScreenColumns / shape_.entriesPerLine; }

    void drawHeadings() override
    {
        const ListForm& form = type_.list;
        drawFrame(text(form.title), text(shape_.hint), form.keys);
        const int column = described() ? form.layout.describedHeadingColumn : form.layout.headingColumn;
        for (int cell = 0; cell < shape_.entriesPerLine; ++cell)
            shadow_.put(headingRow(), indentOf(cell) + column,
                        text(described() ? form.describedHeading : form.heading));
    }

    void drawLine(std::uint32_t line, int row) override
    {
        for (int cell = 0; cell < shape_.entriesPerLine; ++cell)
            if (const std::uint32_t index = line * shape_.entriesPerLine + cell; index < count())
                q935_draw_dynamic_data(pointAt(points_, index), row, indentOf(cell));
    }

    void q935_draw_dynamic_data(const Point& point, int row, int indent)
    {
        const ListForm& form = type_.list;
        const bool forced = type_.forcible && point.has(win::kForced);
        shadow_.put(row, indent + 1, formatted("%*u", form.layout.numberWidth, point.index + 1),
                    forced ? Attribute::blink : Attribute::normal);
        shadow_.put(row, indent + form.layout.valueColumn,
                    form.value(point, {.percent = window_->displayMode == DisplayMode::percent}), lookOf(point.index));
        if (form.drawExtras)
            form.drawExtras(shadow_, row, point);
        if (described() && form.layout.descriptionColumn != 0)
            shadow_.put(row, form.layout.descriptionColumn, descriptions_.of(point.index, kDescriptionLength));
    }

    int react(int key) override
    {
        points_.index = cursor_;
        const bool devices = type_.display == DisplayType::devices;
        if (key == kDetailWanted)
            return permitted(window_, Right::view, type_.rights.detail) ? leave(key) : q935_access_denied(window_);
        if (key == kForceWanted && type_.force) {
            const auto refusal = refusalToForce(window_, type_.display, type_.rights.change);
            return refusal ? *refusal : leave(key);
        }
        if (key != (devices ? kZeroKey : kUnforceKey))
            return ListScreen::react(key);

        if (!permitted(window_, Right::change, type_.rights.change))
            return q935_access_denied(window_);
        return devices ? clearStatistics() : q935_unforce({window_, handle_, points_});
    }

    int clearStatistics()
    {
        const win_result result = win_write(handle_, win::kClearStatistics, nullptr);
        return result == win::kOk ? kRefresh : report(window_, formatText(Text::clearStatisticsFailed, result));
    }

    int reportNoShadow() override
    {
        if (type_.display != DisplayType::genericData)
            return Screen::reportNoShadow();
        return leaveWithMessage(window_, formatText(Text::noGenericShadowMemory, shadow_.status()));
    }

    win_handle* handle_;
    vr_point_cursor& points_;
    const PointType& type_;
    Descriptions descriptions_;
};

int displayPoints(vr_wcb* window, vr_point_cursor& cursor, const PointType& type)
{
    if (!demand(window, Right::view, type.rights.list))
        return key::escape;

    cursor.records = nullptr;
    if (vr_find_point_32(&cursor, cursor.index) == 0) {
        // The text for generic data is a whole sentence.
        const std::string start = type.display == DisplayType::genericData ? "" : text(Text::systemContainsNo);
        return nothingToDisplay(window, text(type.list.title), start + text(type.list.none));
    }
    return withWin(window, [&](win_handle* handle) { return PointList(window, handle, cursor, type).run(); });
}

} // namespace

int vr_display_data(vr_wcb* window, vr_point_cursor* cursor, DisplayType type)
{
    cursor->type = type;
    if (const PointType* points = pointType(type))
        return displayPoints(window, *cursor, *points);
    return type == DisplayType::systemStatus ? vr_display_system_data(window) : displayBuffer(window, *cursor);
}

int q935_display_generic_data(vr_wcb* window, vr_point_cursor* cursor)
{
    return vr_display_data(window, cursor, DisplayType::genericData);
}

} // namespace korva::menus
