#include "menus/screens/editor/controls.h"

#include "foundation/executive/partition.h"
#include "menus/screens/editor/acknowledgements.h"
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/engine/screen.h"
#include "monitor/option_table.h"

#include <algorithm>

namespace korva::menus {
namespace {

/// In the order of the choices.
constexpr std::array kControlWords{win::kControlOff, win::kControlOn, win::kControlClose, win::kControlTrip,
                                   win::kControlPulse};

// The fields of the dialog are lines of the form.
constexpr int kStateLine = line::value;
constexpr int kOnTimeLine = 4;
constexpr int kOffTimeLine = 5;
constexpr int kRepeatLine = 6;
constexpr int kGoLine = 7;
constexpr int kStateColumn = 37;
constexpr int kTimeColumn = 29;
constexpr int kRepeatColumn = 33;

/// ON and OFF have no times and no repeats.
bool latches(const ControlValues& control)
{
    return kControlWords[control.state] == win::kControlOff || kControlWords[control.state] == win::kControlOn;
}

/// The digital input that forbids controls now. One that does not exist always does: it was meant to protect something.
std::optional<std::uint32_t> activeInhibit()
{
    const auto inputs = tableRecords<const win_digital_record>(win::kDigitalInputTable);
    for (const OptionRecord& option : optionRecords())
        if (option.code == Option::controlInhibit &&
            (option.value >= inputs.size() || inputs[option.value].on() == (option.sense != 0)))
            return option.value;
    return std::nullopt;
}

/// The outputs beyond this count are the control points of sub-groups.
std::uint32_t q935_get_dca_do_count()
{
    std::uint32_t count = 0;
    for (const char* table : win::kDcaTables) {
        const auto owners = tableRecords<const win_dca_record>(table);
        for (const win_dca_record& owner : owners)
            count += owner.points.of(win::Type::digitalOutput);
        if (!owners.empty())
            break;
    }
    return count;
}

/// The id under which the menus own a lock group.
std::uint32_t ownerId()
{
    return genApplID_p('Q', kMenusApplication, 'V', partitionIdWord()).word();
}

/// What became of a control by the time WIN had taken it.
struct Outcome {
    win_result result;
    std::uint16_t status;
};

template <typename Command, typename Entry>
Outcome post(const Edit& edit, win_code code, Command command, const Entry& request)
{
    auto entry = makeOnHeap<Entry>(request);
    if (!entry)
        return {win::kNoMemory, 0};
    command.list = entry.get();
    const win_result result = win_write(edit.target.handle, code, &command);
    const Outcome outcome{result, entry->status};
    expectAnswers(edit.window(), std::move(entry), command.replyCount);
    return outcome;
}

int reportFailure(const Edit& edit, const Outcome& outcome)
{
    return report(edit.window(), formatText(Text::controlFailed, outcome.result, outcome.status));
}

/// Null while the group cannot be had: the user may try again.
std::optional<int> sendInGroup(const Edit& edit, int group, const win_do_request& request)
{
    const std::uint32_t self = ownerId();
    win_group_ownership ownership{.group = static_cast<std::int16_t>(group), .owner = self};
    if (win_write(edit.target.handle, win::kGetGroupOwnership, &ownership) != win::kOk)
        return std::nullopt;

    const Outcome outcome = post(edit, win::kGroupOutput, win_group_output_command{.owner = self}, request);
    if (outcome.result == win::kOk && outcome.status == 0)
        return key::redraw;

    ownership.owner = 0;
    win_write(edit.target.handle, win::kGetOwnershipId, &ownership);
    if (ownership.owner != self)
        return report(edit.window(), formatText(Text::groupUsurped, ownership.owner.value()));
    return reportFailure(edit, outcome);
}

std::optional<int> sendControl(const Edit& edit)
{
    // The dialog may have been open for a long time.
    if (const auto input = activeInhibit())
        return report(edit.window(), formatText(Text::controlsInhibited, *input));
    if (edit.window()->network && !tableRecords<const win_group_record>(win::kSubGroupTable).empty() &&
        edit.point.index < q935_get_dca_do_count())
        return report(edit.window(), text(Text::remoteSubgroupRefused));

    const ControlValues& control = edit.control;
    const win_do_request request{.control = kControlWords[control.state],
                                 .point = edit.point.index,
                                 .onTime = control.onTime,
                                 .offTime = control.offTime,
                                 .repeats = static_cast<std::uint16_t>(control.repeats)};
    if (const int group = lockGroupOf(edit.point.index).number; group != 0)
        return sendInGroup(edit, group, request);

    const win_code output = win::code(win::Command::output, win::Type::digitalOutput);
    const Outcome outcome = post(edit, output, win_output_command{}, request);
    return outcome.result == win::kOk ? key::redraw : reportFailure(edit, outcome);
}

auto stateChoices()
{
    return choices(Text::controlOff, Text::controlOn, Text::controlClose, Text::controlTrip, Text::controlPulse);
}

/// The owner takes the count as unsigned: a negative one would repeat the control some sixty thousand times.
int editRepeats(const Edit& edit)
{
    std::int32_t repeats = edit.control.repeats;
    const int key = edit.field(kRepeatLine, kRepeatColumn, "%-6d", &repeats);
    if (key == key::enter && repeats < 0) {
        vr_printf_outofrange_msg(edit.window());
        return key::escape;
    }
    edit.control.repeats = repeats;
    return key;
}

int editField(const Edit& edit, int line)
{
    ControlValues& control = edit.control;
    std::int32_t go = 0;
    switch (line) {
    case kStateLine:
        return edit.field(line, kStateColumn, "%T", &control.state, stateChoices().data());
    case kOnTimeLine:
        return edit.field(line, kTimeColumn, "%-10lu", &control.onTime);
    case kOffTimeLine:
        return edit.field(line, kTimeColumn, "%-10lu", &control.offTime);
    case kRepeatLine:
        return editRepeats(edit);
    default:
        return edit.field(line, kLabelColumn, "%T", &go, choices(Text::go).data());
    }
}

/// Shows what GO would send: a field that was left without Enter has kept its value, whatever it showed.
void showControl(const Edit& edit)
{
    edit.view.shadow.forget();
    edit.view.put(kStateLine, kStateColumn, stateChoices()[edit.control.state]);
    drawControlValues(edit.view);
    edit.view.put(kGoLine, kLabelColumn, text(Text::go));
}

} // namespace

int operateOutput(const Edit& edit)
{
    if (const auto input = activeInhibit())
        return report(edit.window(), formatText(Text::controlsInhibited, *input));

    vr_display_dialog_line_32(edit.window(), text(Text::selectFieldHint));
    for (int line = kStateLine;;) {
        const int key = editField(edit, line);
        if (latches(edit.control))
            edit.control = {.state = edit.control.state};
        showControl(edit);

        const int step = latches(edit.control) ? kGoLine - kStateLine : 1;
        if (key == key::enter && line == kGoLine) {
            if (const auto event = sendControl(edit))
                return *event;
        } else if (key == key::enter || key == key::down || key == key::up) {
            line = std::clamp(line + (key == key::up ? -step : step), kStateLine, kGoLine);
        } else {
            return key;
        }
    }
}

int setAnalogOutput(const Edit& edit)
{
    std::int32_t value = edit.point.as<win_analog_output_record>().value;
    if (const int key = edit.field(line::value, 36, "%-+06d", &value); key != key::enter)
        return key;
    const Outcome outcome = post(edit, win::code(win::Command::output, win::Type::analogOutput), win_output_command{},
                                 win_ao_request{.value = static_cast<std::int16_t>(value), .point = edit.point.index});
    return outcome.result == win::kOk ? kRefresh
                                      : report(edit.window(), formatText(Text::winWriteFailed, outcome.result));
}

void drawControlValues(const DetailView& view)
{
    view.put(kOnTimeLine, kTimeColumn, formatted("%10u", view.control.onTime));
    view.put(kOffTimeLine, kTimeColumn, formatted("%10u", view.control.offTime));
    view.put(kRepeatLine, kRepeatColumn, formatted("%6d", view.control.repeats));
}

LockGroup lockGroupOf(std::uint32_t digitalOutput)
{
    const std::size_t outputs = tableRecords<const win_digital_record>(win::kDigitalOutputTable).size();
    for (const win_group_record& range : tableRecords<const win_group_record>(win::kLockGroupTable)) {
        const std::uint32_t end = range.first + range.count;
        if (digitalOutput >= range.first && digitalOutput < end)
            return {.number = range.group};
        if (end == 0 || end >= outputs)
            return {.tableFault = end == 0};
    }
    return {};
}

} // namespace korva::menus
