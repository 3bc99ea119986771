#include "message_box.h"

#include <windows.h>

namespace {

struct Appearance {
    const wchar_t* caption;
    UINT icon;
};

/// In the order of MessageKind.
constexpr Appearance kAppearances[] = {
    {L"Parvistel Wizard", 0},
    {L"Information", MB_ICONINFORMATION},
    {L"Warning", MB_ICONWARNING},
    {L"Error", MB_ICONERROR},
};

} // namespace

void showMessage(MessageKind kind, const std::wstring& text)
{
    const Appearance& appearance = kAppearances[static_cast<int>(kind)];
    MessageBoxW(GetActiveWindow(), text.c_str(), appearance.caption, MB_OK | MB_TASKMODAL | appearance.icon);
}
