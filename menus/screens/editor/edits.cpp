#include "menus/screens/editor/edits.h"

#include "foundation/memory/heap.h"
#include "menus/screens/editor/acknowledgements.h"
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/engine/screen.h"
#include "menus/screens/generic/fields.h"

#include <tuple>

namespace korva::menus {
namespace {

constexpr int kChoiceColumn = 28;
constexpr int kAnswerTicks = 10000;

int editAndForce(const Edit& edit, int column, const char* format, std::int32_t value,
                 const char* const* choices = nullptr)
{
    const int key = edit.field(line::value, column, format, &value, choices);
    return key == key::enter ? forcePoint(edit.target, value) : key;
}

/// Collects the owners' answers to a freeze or a clear; answers that are late for an earlier one do not count.
win_result awaitAnswers(const Edit& edit, const win_freeze_command& command, bool& refused)
{
    for (int missing = command.replyCount; missing > 0;) {
        win_code code{};
        void* data = nullptr;
        if (const win_result result = win_read(edit.target.handle, kAnswerTicks, &code, &data); result != win::kOk)
            return result;
        if (data == command.points.get()) {
            refused = refused || win::isNack(code);
            --missing;
        }
    }
    return win::kOk;
}

int sendForCounter(const Edit& edit, win::Command what)
{
    HeapPtr<std::uint8_t> map(static_cast<std::uint8_t*>(korva::malloc(win::bitMapSize(edit.target.cursor.count))));
    if (!map)
        return report(edit.window(), formatText(Text::noBitMapMemory, p2vStatus::unavailable));
    win::markPoint(map.get(), edit.point.index);

    win_freeze_command command{.points = map.get()};
    const win_result written = win_write(edit.target.handle, win::code(what, win::Type::counter), &command);
    bool refused = false;
    const win_result answered = awaitAnswers(edit, command, refused);
    // An owner that has not answered may still come to read the map.
    if (answered != win::kOk)
        std::ignore = map.release();

    if (written != win::kOk || answered != win::kOk)
        return report(edit.window(), formatText(Text::winWriteFailed, written != win::kOk ? written : answered));
    if (refused)
        showRefusalWithoutStatus(edit.window(), edit.point.index);
    return kRefresh;
}

} // namespace

int forceDigitalInput(const Edit& edit)
{
    return editAndForce(edit, 37, "%T", 0, choices(Text::stateOff, Text::stateOn).data());
}

int forceCounter(const Edit& edit)
{
    return editAndForce(edit, 36, "%-010lu", static_cast<std::int32_t>(edit.point.as<win_counter_record>().count));
}

int forceAnalogInput(const Edit& edit)
{
    return editAndForce(edit, 39, "%-+06d", edit.point.as<win_analog_input_record>().value);
}

int forceGeneric(const Edit& edit)
{
    GenericCopy copy(edit.point.as<win_generic_record>());
    if (!copy)
        return report(edit.window(), text(Text::noMemory));

    const int key = q935_get_generic_field(edit.window(), edit.view.rowOf(line::value), 36, copy);
    const int event = key == key::enter ? forcePoint(edit.target, copy.value, copy.text().size()) : key;
    // A text is edited on a screen of its own.
    return event == kRefresh && copy.variable() ? key::redraw : event;
}

int freezeOrClear(const Edit& edit)
{
    vr_display_dialog_line_32(edit.window(), text(Text::spaceForChoices));
    std::int32_t choice = 0;
    const int key = vr_get_field_32(edit.window(), true, true, kOnDialogLine, kChoiceColumn, "%T", &choice,
                                    choices(Text::freezeOnly, Text::clearOnly).data());
    vr_display_dialog_line_32(edit.window(), text(Text::selectPointHint));
    return key == key::enter ? sendForCounter(edit, choice == 0 ? win::Command::freeze : win::Command::clear) : key;
}

} // namespace korva::menus
