// One point in full: to look at in detail mode, and to change in force mode.
#include "menus/screens/editor/acknowledgements.h"
#include "menus/screens/editor/controls.h"
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/engine/screen.h"
#include "menus/screens/generic/fields.h"
#include "menus/screens/points/descriptions.h"
#include "menus/screens/points/key_lists.h"
#include "menus/screens/points/member_list.h"
#include "menus/screens/points/point_types.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr int kNumberColumn = 35;
constexpr int kDescriptionColumn = 28;
constexpr std::size_t kDescriptionLength = 70;

using Members = std::span<const std::uint32_t>;

/// A member is forced by the rights for complex objects.
const PointRights& rightsFor(const PointType& type, Members members)
{
    return (members.empty() ? type : *pointType(DisplayType::complexObjects)).rights;
}

class PointEditor : public Screen {
public:
    PointEditor(const ForceTarget& target, vr_point_cursor& cursor, Members members)
        : Screen(target.window), target_(target), cursor_(cursor), members_(members), type_(*pointType(cursor.type)),
          form_(forcing() ? *type_.force : type_.detail), descriptions_(type_.descriptions)
    {
    }

private:
    [[nodiscard]] bool forcing() const { return cursor_.mode != EditorMode::detail; }
    [[nodiscard]] Point point() const { return pointAt(cursor_, cursor_.index); }
    DetailView view() { return {window_, shadow_, form_.firstLine, forcing(), control_}; }

    void redraw() override
    {
        vr_set_virtual_row_32(window_, 1);
        const Text title = members_.empty() ? form_.title : memberTitle(cursor_.type, cursor_.mode);
        drawFrame(text(title), text(Text::selectPointHint), form_.keys);
        for (int line = 0; const LineLabel& label : form_.labels)
            view().put(line++, label.column, text(label.text));
    }

    void refresh() override
    {
        warnOfTableFault();
        readAcknowledgement(window_, target_.handle);
        view().put(line::number, kNumberColumn, formatted("%10u", cursor_.index + 1));
        shadow_.putLine(view().rowOf(line::description), kDescriptionColumn,
                        descriptions_.of(cursor_.index, kDescriptionLength));
        form_.draw(view(), point());
    }

    /// Once is enough: a message on every pass would hide the point for good.
    void warnOfTableFault()
    {
        if (warned_ || cursor_.type != DisplayType::digitalOutputs || !lockGroupOf(cursor_.index).tableFault)
            return;
        warned_ = true;
        report(window_, text(Text::tableFault));
        redraw();
    }

    int react(int key) override
    {
        switch (key = withLetters(key, "BENPGDT")) {
        case key::first:
            return step(INT32_MIN);
        case key::last:
            return step(INT32_MAX);
        case key::next:
        case key::down:
            return step(1);
        case key::previous:
        case key::up:
            return step(-1);
        case key::goTo:
            return goToPoint();
        case kDetailWanted:
            return showMore();
        case kForceWanted:
            return switchToForce();
        case kUpdateKey:
            return update();
        case kZeroKey:
            return zeroStatistics();
        default:
            return key::leavesScreen(key) ? leaveWhenAnswered(key) : kRefresh;
        }
    }

    int step(std::int64_t by)
    {
        if (members_.empty()) {
            cursor_.index = std::clamp<std::int64_t>(cursor_.index + by, 0, cursor_.count - 1);
        } else {
            const std::int64_t position = std::int64_t{q935_GetCOIndex(members_, cursor_.index)} - 1;
            cursor_.index = members_[std::clamp<std::int64_t>(position + by, 0, std::ssize(members_) - 1)];
        }
        return kRefresh;
    }

    int goToPoint()
    {
        std::uint32_t index = cursor_.index;
        const int event = editPointNumber(window_, view().rowOf(line::number), kNumberColumn, index, cursor_.count);
        if (members_.empty() || q935_GetCOIndex(members_, index) != 0)
            cursor_.index = index;
        shadow_.forget();
        return event;
    }

    int showMore()
    {
        if (forcing())
            return permitted(window_, Right::view, rightsFor(type_, members_).detail) ? leaveWhenAnswered(kDetailWanted)
                                                                                      : q935_access_denied(window_);
        if (cursor_.type == DisplayType::complexObjects)
            return afterInnerScreen(q935_display_co_point_data(window_, &cursor_));
        if (cursor_.type != DisplayType::genericData)
            return kRefresh;

        GenericCopy copy(point().as<win_generic_record>());
        if (!copy)
            return report(window_, text(Text::noMemory));
        return copy.variable() ? afterInnerScreen(q935_get_variable_data(window_, EditorMode::detail, copy)) : kRefresh;
    }

    static int afterInnerScreen(int key) { return key == key::logOut || key == key::topMenu ? key : key::redraw; }

    int switchToForce()
    {
        if (forcing() || !type_.force)
            return kRefresh;
        const auto refusal = refusalToForce(window_, cursor_.type, rightsFor(type_, members_).change);
        return refusal ? *refusal : leave(kForceWanted);
    }

    int update()
    {
        if (!form_.update)
            return kRefresh;
        // Force mode is not entered without the right.
        if (!forcing() && !permitted(window_, Right::change, type_.rights.change))
            return q935_access_denied(window_);

        const int event = form_.update({target_, point(), view(), control_});
        if (event == key::escape || event == key::redraw)
            return key::redraw;
        if (event == kRefresh)
            shadow_.forget();
        else
            redraw();
        return event;
    }

    int zeroStatistics()
    {
        if (cursor_.type != DisplayType::devices)
            return kRefresh;
        if (!permitted(window_, Right::change, type_.rights.change))
            return q935_access_denied(window_);
        be32 device = cursor_.index;
        const win_result result = win_write(target_.handle, win::kClearStatistics, &device);
        return result == win::kOk ? kRefresh : report(window_, formatText(Text::winWriteFailed, result));
    }

    int leaveWhenAnswered(int result)
    {
        if (window_->acksOutstanding <= 0 || window_->closing)
            return leave(result);
        report(window_, formatText(Text::awaitingAcks, window_->acksOutstanding));
        return key::redraw;
    }

    int reportNoShadow() override
    {
        vr_display_dialog_line_32(window_, text(Text::noMemory));
        return key::escape;
    }

    ForceTarget target_;
    vr_point_cursor& cursor_;
    Members members_;
    const PointType& type_;
    const DetailForm& form_;
    Descriptions descriptions_;
    ControlValues control_;
    bool warned_ = false;
};

} // namespace

int q935_system_basic_force(vr_wcb* window, vr_point_cursor* cursor, std::uint32_t complexObject, Members members)
{
    const PointType* type = pointType(cursor->type);
    if (!type || vr_find_point_32(cursor, cursor->index) == 0)
        return key::escape;
    if (cursor->mode != EditorMode::detail &&
        (!type->force || !demand(window, Right::change, rightsFor(*type, members).change)))
        return key::escape;

    return withWin(window, [&](win_handle* handle) {
        ForceTarget target{window, handle, *cursor};
        if (cursor->mode == EditorMode::forceMember)
            target.complexObject = complexObject;
        return PointEditor(target, *cursor, members).run();
    });
}

} // namespace korva::menus
