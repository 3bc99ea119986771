#include "menus/screens/editor/acknowledgements.h"

#include "menus/windows/display.h"
#include "menus/windows/terminal.h"

namespace korva::menus {
namespace {

constexpr int kAnswerTicks = 10;
constexpr std::size_t kAlarmLength = 78;

void showAlarm(vr_wcb* window, const std::string& message)
{
    vr_display_dialog_line_32(window,
                              (vt100::kReverseBlink + message.substr(0, kAlarmLength) + vt100::kNormal).c_str());
}

template <typename Entry>
void do_dialogue_line(vr_wcb* window, win_code answer, HeapPtr<Entry> entry)
{
    const std::uint16_t status = entry->status;
    if (status == 0 && win::isNack(answer))
        showRefusalWithoutStatus(window, entry->point);
    else if (status == 0)
        vr_display_dialog_line_32(window, text(Text::selectPointHint));
    else if (win::typeOf(answer) == win::Type::digitalOutput)
        showAlarm(window, formatText(Text::requestFailedWithStatus, entry->point + 1, status));
    else
        vr_display_dialog_line_32(window, formatText(Text::outputStatus, entry->point + 1, status).c_str());
}

} // namespace

void readAcknowledgement(vr_wcb* window, win_handle* handle)
{
    win_code answer{};
    void* entry = nullptr;
    if (window->acksOutstanding <= 0 || win_read(handle, kAnswerTicks, &answer, &entry) != win::kOk)
        return;
    --window->acksOutstanding;
    if (!entry)
        return;
    if (win::typeOf(answer) == win::Type::digitalOutput)
        do_dialogue_line(window, answer, HeapPtr<win_do_request>(static_cast<win_do_request*>(entry)));
    else
        do_dialogue_line(window, answer, HeapPtr<win_ao_request>(static_cast<win_ao_request*>(entry)));
}

void showRefusalWithoutStatus(vr_wcb* window, std::uint32_t point)
{
    showAlarm(window, formatText(Text::requestFailedWithText, point + 1, text(Text::noErrorCode)));
}

} // namespace korva::menus
