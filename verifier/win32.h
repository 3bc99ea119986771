// Owned handles, errors and paths over the Windows API.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

/// The verifier's one exception. Its text is fit to be shown to the user.
struct Error {
    std::wstring message;
};

/// Windows' own text for an error code.
[[nodiscard]] std::wstring systemErrorText(DWORD code = GetLastError());

template <auto release>
struct Releaser {
    void operator()(auto handle) const { release(handle); }
};

/// Owns a handle and gives it to `release` in the end. Null stands for none.
template <typename Handle, auto release>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Releaser<release>>;

using File = Owned<HANDLE, CloseHandle>;

/// Opens an existing file; null on failure. While it is open, nobody can write, rename or delete it.
[[nodiscard]] File openForReading(const std::wstring& path);

/// Opens an existing file for this caller alone; null on failure.
[[nodiscard]] File openForWriting(const std::wstring& path);

/// Creates a file that does not exist yet, open for this caller alone; null on failure, with the cause in GetLastError.
[[nodiscard]] File createForWriting(const std::wstring& path);

[[nodiscard]] bool fileExists(const std::wstring& path);
/// A file on a disk, and not a device or a pipe opened under a file's name.
[[nodiscard]] bool isDiskFile(const File& file);
[[nodiscard]] bool folderExists(const std::wstring& path);

/// The path as seen from the current directory; empty if it is malformed.
[[nodiscard]] std::wstring fullPath(const std::wstring& path);

/// What follows the last backslash, slash or drive colon.
[[nodiscard]] std::wstring finalComponent(const std::wstring& path);

/// Joins the two with a backslash, unless the folder ends with one.
[[nodiscard]] std::wstring pathInFolder(const std::wstring& folder, const std::wstring& name);

[[nodiscard]] bool equalIgnoringCase(std::wstring_view a, std::wstring_view b);
