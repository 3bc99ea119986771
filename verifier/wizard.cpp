/*
 * Runs a one-page wizard as a modal dialog whose controls are created in code. runWizard() passes
 * a TForm1 to the dialog, and dialogProcedure() keeps its address in the window so that later
 * messages reach onMessage(). From there commands go to the two path pickers, to the verify and
 * extract operations or to the wizard buttons, while drawing requests go to the pickers. The form
 * owns the fonts and pickers that the controls rely on, so it has to outlive the window.
 */
#include "wizard.h"

#include "message_box.h"
#include "operations.h"
#include "shell_combo_box.h"
#include "win32.h"

#include <commctrl.h>
#include <objbase.h>
#include <windowsx.h>

namespace fmMain {
namespace {

/// Control identifiers. They avoid IDOK and IDCANCEL, so that neither Enter nor Escape closes the window.
enum class Control {
    // Shared by group boxes and dividing lines, which nobody needs to tell apart.
    Decoration = 100,
    // Shared by the statics of the header; WM_CTLCOLORSTATIC picks them out by it to give them the
    // window colour.
    Header,
    SelectedAssembly,
    TargetFolder,
    Verify,
    Extract,
    Back,
    Next,
    Cancel,
    Help,
    Finish,
};

/// In pixels, at 96 to the inch.
struct Bounds {
    int x, y, width, height;
};

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr int kMargin = 11;
constexpr int kHeaderHeight = 64;
constexpr int kFooterTop = 433;

constexpr Bounds kTitle = {22, 12, 596, 14};
constexpr Bounds kDescription = {44, 29, 574, 28};

constexpr int kGroupHeight = 57;
constexpr Bounds kAssemblyGroup = {kMargin, kHeaderHeight + kMargin, kClientWidth - 2 * kMargin, kGroupHeight};
// Directly below the other group: 64 + 11 = 75 is the top of that one, and 75 + 57 = 132 the top
// of this one.
constexpr Bounds kFolderGroup = {kMargin, kAssemblyGroup.y + kGroupHeight, kAssemblyGroup.width, kGroupHeight};
constexpr Bounds kPickerInGroup = {16, 24, 449, 280}; // A combo box's height includes its drop-down.
constexpr int kDropDownWidth = 450;

constexpr int kButtonTop = kFooterTop + 12;
// The positions in kButtons depend on this width: Extract starts at 11 + 75 + 7 = 93, and Finish
// ends at 554 + 75 = 629, which is the client width less the margin.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 24;

struct Button {
    Control id;
    const wchar_t* caption;
    int x;
    DWORD style;
};

/// The only page is also the last, so Finish stands in the place of Next. Cancel and Help are not shown.
constexpr Button kButtons[] = {
    {Control::Verify, L"&Verify", kMargin, 0},
    {Control::Extract, L"E&xtract", 93, 0},
    {Control::Back, L"&Back", 472, WS_DISABLED},
    {Control::Finish, L"&Finish", 554, 0},
};

using Font = Owned<HFONT, DeleteObject>;

Font tahoma(int weight)
{
    // A negative height sets the size of the characters themselves, without the internal leading.
    return Font(CreateFontW(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
}

void sizeAndCentre(HWND window)
{
    // Starts from the client area and lets Windows add the frame. The left and top edges can
    // become negative, so the size is taken from the differences.
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, GetWindowStyle(window), FALSE, GetWindowExStyle(window));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centres on the primary screen: a window 646 wide on a screen of 1920 starts at (1920 - 646)
    // / 2 = 637.
    MoveWindow(window, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width,
               height, FALSE);
}

class TForm1 {
public:
    static INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void FormCreate(HWND window);
    HWND add(const wchar_t* windowClass, Control id, const wchar_t* caption, DWORD style, Bounds bounds);
    void addHeader();
    void addPicker(ShellComboBox& picker, Control id, const wchar_t* groupCaption, Bounds group);
    void addFooter();

    INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(Control id, WORD notification);
    void dxWizardControl1ButtonClick(Control button);
    ShellComboBox* pickerFor(Control id);

    HWND window_ = nullptr;
    // Controls do not take ownership of a font set on them, so both fonts must last as long as the
    // window.
    Font font_ = tahoma(FW_NORMAL);
    Font titleFont_ = tahoma(FW_BOLD);
    ShellComboBox edtSelectedAssembly{L"*.sfc;*.exe;*.msi"};
    // Has no mask, so it picks a folder and accepts typing.
    ShellComboBox edtTargetFolder;
};

INT_PTR CALLBACK TForm1::dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Stored before the controls are created, because they already send messages to the dialog
        // while FormCreate() runs.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<TForm1*>(lParam)->FormCreate(window);
        return FALSE; // The focus has been set.
    }

    // No exception may travel back through Windows.
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, DWLP_USER));
    try {
        // Messages that arrive before WM_INITDIALOG find no form yet and get the default handling.
        return form ? form->onMessage(message, wParam, lParam) : FALSE;
    } catch (const Error& error) {
        showMessage(MessageKind::Error, error.message);
    } catch (const std::bad_alloc&) {
        showMessage(MessageKind::Error, systemErrorText(ERROR_OUTOFMEMORY));
    }
    // The user has been told, so the message counts as handled and the wizard stays open.
    return TRUE;
}

void TForm1::FormCreate(HWND window)
{
    // Must come first: add() uses it as the parent of the controls.
    window_ = window;
    sizeAndCentre(window_);

    // The order of creation is the tab order.
    addHeader();
    // Created before the assembly picker although it stands below it, so it comes first in the tab
    // order.
    addPicker(edtTargetFolder, Control::TargetFolder, L"  Select folder to which contents should be extracted  ",
              kFolderGroup);
    addPicker(edtSelectedAssembly, Control::SelectedAssembly, L" Select Assembly or Container ", kAssemblyGroup);
    addFooter();
    // Without a starting control this finds the first tab stop, which is the folder picker, since
    // the header's statics have no WS_TABSTOP.
    SetFocus(GetNextDlgTabItem(window_, nullptr, FALSE));
}

HWND TForm1::add(const wchar_t* windowClass, Control id, const wchar_t* caption, DWORD style, Bounds bounds)
{
    // For a child window the menu parameter carries the control's identifier, which comes back in
    // WM_COMMAND and WM_DRAWITEM.
    const HWND control =
        CreateWindowW(windowClass, caption, WS_CHILD | WS_VISIBLE | style, bounds.x, bounds.y, bounds.width,
                      bounds.height, window_, reinterpret_cast<HMENU>(id), nullptr, nullptr);
    // A new control would otherwise use the system font.
    SetWindowFont(control, font_.get(), FALSE);
    return control;
}

void TForm1::addHeader()
{
    // An empty static as wide as the window gives the header its background; the title and
    // description lie on top of it.
    add(WC_STATICW, Control::Header, L"", 0, {0, 0, kClientWidth, kHeaderHeight});
    // Replaces the normal font that add() has just set.
    SetWindowFont(add(WC_STATICW, Control::Header, L"Description", 0, kTitle), titleFont_.get(), FALSE);
    add(WC_STATICW, Control::Header,
        L"This wizard will walk you through the process of verifying the integrity of an assembly "
        L"(and optionally extracting its contents)",
        0, kDescription);
    add(WC_STATICW, Control::Decoration, L"", SS_ETCHEDHORZ, {0, kHeaderHeight, kClientWidth, 2});
}

void TForm1::addPicker(ShellComboBox& picker, Control id, const wchar_t* groupCaption, Bounds group)
{
    // The picker's place is relative to its group: in the assembly group it lands at 11 + 16 = 27
    // and 75 + 24 = 99.
    Bounds bounds = kPickerInGroup;
    bounds.x += group.x;
    bounds.y += group.y;
    add(WC_BUTTONW, Control::Decoration, groupCaption, BS_GROUPBOX, group);
    // The picker supplies the style because the kind of combo box is fixed at creation, and text()
    // relies on it.
    picker.attach(add(WC_COMBOBOXW, id, L"", picker.style(), bounds), kDropDownWidth);
}

void TForm1::addFooter()
{
    add(WC_STATICW, Control::Decoration, L"", SS_ETCHEDHORZ, {0, kFooterTop, kClientWidth, 2});
    // The table's order is also the tab order of the buttons.
    for (const Button& button : kButtons) {
        add(WC_BUTTONW, button.id, button.caption, BS_PUSHBUTTON | WS_TABSTOP | button.style,
            {button.x, kButtonTop, kButtonWidth, kButtonHeight});
    }
}

INT_PTR TForm1::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // The low word holds the control's identifier, the high word its notification code.
        onCommand(Control{LOWORD(wParam)}, HIWORD(wParam));
        return TRUE;
    case WM_DRAWITEM:
        if (const ShellComboBox* picker = pickerFor(Control{LOWORD(wParam)}))
            picker->onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
        // Other statics and the group boxes keep the dialog's own colours.
        if (Control{GetDlgCtrlID(reinterpret_cast<HWND>(lParam))} != Control::Header)
            return FALSE;
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        // For this message a dialog procedure returns the brush itself and not TRUE. A system
        // brush is not to be deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CLOSE:
        // Ends the modal loop, so that DialogBoxParamW returns in runWizard().
        EndDialog(window_, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// The pickers come first because they alone need the notification code. The paths are read from
// the controls at the moment of the click. An identifier that matches nothing, such as IDCANCEL
// from Escape, ends up in dxWizardControl1ButtonClick() and has no effect there.
void TForm1::onCommand(Control id, WORD notification)
{
    if (ShellComboBox* picker = pickerFor(id))
        picker->onNotification(notification);
    else if (id == Control::Verify)
        VerifyUtils::Parvistel(edtSelectedAssembly.text(), /*showMessages=*/true, /*quiet=*/false);
    else if (id == Control::Extract)
        VerifyUtils::ExtractAssemblyContents(edtSelectedAssembly.text(), edtTargetFolder.text(), /*showMessages=*/true);
    else
        dxWizardControl1ButtonClick(id);
}

/// The standard buttons of a wizard. With one page, Back and Next have nowhere to go.
void TForm1::dxWizardControl1ButtonClick(Control button)
{
    // Both just close the window; neither starts or undoes an operation.
    if (button == Control::Cancel || button == Control::Finish)
        EndDialog(window_, 0);
    else if (button == Control::Help)
        showMessage(MessageKind::Plain, L"Not implemented.");
}

// Null for a control that is not a picker; onCommand() relies on this to go on to the buttons.
ShellComboBox* TForm1::pickerFor(Control id)
{
    if (id == Control::SelectedAssembly)
        return &edtSelectedAssembly;
    return id == Control::TargetFolder ? &edtTargetFolder : nullptr;
}

} // namespace

void runWizard(HINSTANCE program)
{
    InitCommonControls();
    // Success is remembered because CoUninitialize() may only balance a call that succeeded;
    // S_FALSE, for COM already started on this thread, counts as one.
    const bool comStarted = SUCCEEDED(CoInitialize(nullptr)); // The shell needs it to hand out icons.

    TForm1 form;
    // Returns only after the dialog has ended, so the local form stays valid for as long as the
    // window holds its address.
    DialogBoxParamW(program, L"WIZARD", nullptr, TForm1::dialogProcedure, reinterpret_cast<LPARAM>(&form));

    if (comStarted)
        CoUninitialize();
}

} // namespace fmMain
