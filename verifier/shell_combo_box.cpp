/*
 * Presents the file system as an indented tree in an owner-drawn combo box. When the drop-down
 * opens, onNotification() has the list rebuilt: the field's text decides openFolder_, and
 * addBranch() walks from the drives down to it. An item's string is a full path and its item data
 * is its depth in the tree; onDrawItem() turns the two into an indent, an icon and a short name.
 * The control must be created with style() and handed to attach() before the other methods are
 * used.
 */
#include "shell_combo_box.h"

#include "win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kVisibleItems = 14;
// Leaves one pixel above and below an icon: (18 - 16) / 2 = 1.
constexpr int kItemHeight = 18;
constexpr int kIndent = 12;
constexpr int kIconSize = 16;
constexpr int kPadding = 3;

using Paths = std::vector<std::wstring>;

Paths drives()
{
    Paths roots;
    const DWORD present = GetLogicalDrives();
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        if (present & (1u << (letter - L'A')))
            roots.push_back({letter, L':', L'\\'});
    }
    return roots;
}

struct Listing {
    Paths folders;
    Paths files;
};

/// Empty for a folder that cannot be read.
Listing list(const std::wstring& folder, const wchar_t* fileMask)
{
    WIN32_FIND_DATAW entry;
    const HANDLE started = FindFirstFileW(pathInFolder(folder, L"*").c_str(), &entry);
    // Failure is INVALID_HANDLE_VALUE and not null, so it has to be caught before Owned takes the
    // handle.
    if (started == INVALID_HANDLE_VALUE)
        return {};
    const Owned<HANDLE, FindClose> search(started);

    Listing listing;
    // FindFirstFileW has already delivered the first entry, hence the test at the end.
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // Folders are listed whatever the mask says; without a mask, no files are.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listing.folders.push_back(pathInFolder(folder, name));
        else if (fileMask && PathMatchSpecW(name.c_str(), fileMask))
            listing.files.push_back(pathInFolder(folder, name));
    } while (FindNextFileW(search.get(), &entry));

    // Compares runs of digits as numbers, so that "part2" comes before "part10".
    const auto byName = [](const auto& a, const auto& b) { return StrCmpLogicalW(a.c_str(), b.c_str()) < 0; };
    std::ranges::sort(listing.folders, byName);
    std::ranges::sort(listing.files, byName);
    return listing;
}

/// Whether `path` is `folder` itself or lies somewhere below it.
bool isWithin(const std::wstring& path, const std::wstring& folder)
{
    // The closing backslash keeps C:\ab from counting as within C:\a: its first five characters,
    // C:\ab, differ from C:\a\.
    const std::wstring prefix = pathInFolder(folder, L"");
    return equalIgnoringCase(pathInFolder(path, L"").substr(0, prefix.size()), prefix);
}

/// The folder that `text` names, or that holds the file it names; failing both, the current one.
std::wstring folderToOpen(const std::wstring& text)
{
    if (folderExists(text))
        return fullPath(text);
    // fullPath() resolves the dots: C:\a\b.msi becomes C:\a\b.msi\.. and then C:\a.
    return fullPath(fileExists(text) ? pathInFolder(text, L"..") : L".");
}

void drawIcon(HDC canvas, const std::wstring& path, int x, int y)
{
    // Going by the name alone keeps the shell from opening a file that nobody has verified yet.
    const DWORD attributes = PathIsRootW(path.c_str()) || folderExists(path) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    SHFILEINFOW info{};
    // The result is the system image list, which belongs to the shell and must not be destroyed
    // here.
    const DWORD_PTR icons = SHGetFileInfoW(path.c_str(), attributes, &info, sizeof info,
                                           SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    if (icons)
        ImageList_Draw(reinterpret_cast<HIMAGELIST>(icons), info.iIcon, canvas, x, y, ILD_TRANSPARENT);
}

} // namespace

DWORD ShellComboBox::style() const
{
    const DWORD field = fileMask_ ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL;
    // CBS_HASSTRINGS makes the owner-drawn box keep the paths that itemPath() reads back. CBS_SORT
    // would break up the tree.
    return field | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
}

void ShellComboBox::attach(HWND comboBox, int dropDownWidth)
{
    window_ = comboBox;
    ComboBox_SetItemHeight(window_, 0, kItemHeight);
    SendMessageW(window_, CB_SETMINVISIBLE, kVisibleItems, 0);
    SendMessageW(window_, CB_SETDROPPEDWIDTH, dropDownWidth, 0);
}

std::wstring ShellComboBox::text() const
{
    // With nothing selected the index is -1, for which itemPath() returns an empty string.
    if (fileMask_)
        return itemPath(ComboBox_GetCurSel(window_));

    std::wstring typed(GetWindowTextLengthW(window_), L'\0');
    // The reported length may exceed the real one, so the string is cut to what was copied.
    typed.resize(GetWindowTextW(window_, typed.data(), typed.size() + 1));
    return typed;
}

// The drop-down is reopened by a posted message, so that the box first finishes handling the
// choice. Reopening brings CBN_DROPDOWN, which fills the list for the new folder. Choosing the
// folder that is already open just closes the list.
void ShellComboBox::onNotification(WORD code)
{
    if (code == CBN_DROPDOWN)
        fillDropDown();

    // On the way to a file, choosing another folder opens that folder.
    if (code == CBN_SELENDOK && fileMask_ && folderExists(text()) && !equalIgnoringCase(text(), openFolder_))
        PostMessageW(window_, CB_SHOWDROPDOWN, TRUE, 0);
}

void ShellComboBox::onDrawItem(const DRAWITEMSTRUCT& item) const
{
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    // An empty box asks for item -1; the path is then empty and just the background shows.
    const std::wstring path = itemPath(static_cast<int>(item.itemID));
    std::wstring label = path;
    RECT area = item.rcItem;
    area.left += kPadding;
    // The field itself gets the full path, without icon or indent.
    if (!(item.itemState & ODS_COMBOBOXEDIT) && !path.empty()) {
        const int depth = static_cast<int>(item.itemData);
        // At depth 2 the icon starts at 3 + 24 = 27 and the text at 27 + 16 + 3 = 46.
        area.left += depth * kIndent;
        drawIcon(item.hDC, path, area.left, area.top + (kItemHeight - kIconSize) / 2);
        area.left += kIconSize + kPadding;
        // A drive keeps its whole path, since nothing follows the backslash in C:\.
        if (depth > 0)
            label = finalComponent(path);
    }

    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(item.hDC, label.c_str(), -1, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
}

void ShellComboBox::fillDropDown()
{
    // Must be read before the reset below, which discards the items and the selection.
    const std::wstring shown = text();
    openFolder_ = folderToOpen(shown);

    ComboBox_ResetContent(window_);
    for (const std::wstring& drive : drives())
        addBranch(drive, 0);

    const std::wstring& current = fileExists(shown) ? shown : openFolder_;
    // If the path is not in the list, the search yields -1, which clears the selection.
    ComboBox_SetCurSel(window_, ComboBox_FindStringExact(window_, -1, current.c_str()));
    // Selecting an item overwrites what was typed, so it is put back.
    if (!fileMask_ && !shown.empty())
        SetWindowTextW(window_, shown.c_str());
}

/// Adds the folder and, if it is the open one, its contents. Above the open folder only the way to it is added.
void ShellComboBox::addBranch(const std::wstring& folder, int depth)
{
    addItem(folder, depth);
    if (!isWithin(openFolder_, folder))
        return;

    if (!isWithin(folder, openFolder_)) {
        const auto endOfNextName = openFolder_.find(L'\\', pathInFolder(folder, L"").size());
        addBranch(openFolder_.substr(0, endOfNextName), depth + 1);
        return;
    }

    const Listing listing = list(folder, fileMask_);
    for (const std::wstring& subfolder : listing.folders)
        addItem(subfolder, depth + 1);
    for (const std::wstring& file : listing.files)
        addItem(file, depth + 1);
}

void ShellComboBox::addItem(const std::wstring& path, int depth)
{
    // Items are appended, so the order of the calls is the order on the screen.
    ComboBox_SetItemData(window_, ComboBox_AddString(window_, path.c_str()), depth);
}

/// Empty if there is no such item.
std::wstring ShellComboBox::itemPath(int index) const
{
    const int length = ComboBox_GetLBTextLen(window_, index);
    if (length == CB_ERR)
        return {};

    // The length leaves out the terminating null, for which std::wstring has room of its own.
    std::wstring path(length, L'\0');
    ComboBox_GetLBText(window_, index, path.data());
    return path;
}
