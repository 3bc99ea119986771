#pragma once

#include <windows.h>

#include <string>

/// A combo box that browses the file system. Its field shows a full path; its drop-down is a tree of the drives,
/// opened down to that path. The parent window passes on the two kinds of message that the box sends it.
class ShellComboBox {
public:
    /// With a mask such as "*.a;*.b" the box picks one of those files, from the drop-down only. Without one it picks
    /// a folder, which can also be typed.
    explicit ShellComboBox(const wchar_t* fileMask = nullptr) : fileMask_(fileMask) {}

    /// The style with which to create the control that is then given to attach().
    [[nodiscard]] DWORD style() const;
    void attach(HWND comboBox, int dropDownWidth);

    [[nodiscard]] std::wstring text() const;

    void onNotification(WORD code);
    void onDrawItem(const DRAWITEMSTRUCT& item) const;

private:
    void fillDropDown();
    void addBranch(const std::wstring& folder, int depth);
    void addItem(const std::wstring& path, int depth);
    [[nodiscard]] std::wstring itemPath(int index) const;

    const wchar_t* fileMask_;
    HWND window_ = nullptr;
    std::wstring openFolder_;
};
