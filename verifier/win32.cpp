/*
 * Wraps the Windows calls for files, error texts and paths. Failures to open a file come back as a
 * null File, and the path functions work on strings without requiring that the path exists.
 */
#include "win32.h"

namespace {

// CreateFileW reports failure as INVALID_HANDLE_VALUE, which a File would take for a real handle;
// it becomes null here, so callers can simply test the result.
File open(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition, DWORD flags)
{
    const HANDLE file = CreateFileW(path.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
    return File(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

} // namespace

std::wstring systemErrorText(DWORD code)
{
    wchar_t buffer[1024];
    // No arguments are supplied, so placeholders such as %1 must be left as they are.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, std::size(buffer), nullptr);
    std::wstring text(buffer, length);
    // System messages end in a line break. If nothing but blanks is found, npos + 1 wraps to 0 and
    // the whole text goes, which leads to the fallback below.
    text.erase(text.find_last_not_of(L" \r\n") + 1);
    return text.empty() ? L"System error " + std::to_wstring(code) : text;
}

File openForReading(const std::wstring& path)
{
    return open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS);
}

File openForWriting(const std::wstring& path)
{
    return open(path, GENERIC_WRITE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
}

File createForWriting(const std::wstring& path)
{
    // CREATE_NEW fails if the name is taken, so an existing file is not overwritten.
    return open(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
}

bool fileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isDiskFile(const File& file)
{
    return GetFileType(file.get()) == FILE_TYPE_DISK;
}

bool folderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring fullPath(const std::wstring& path)
{
    // The first call counts the terminating null and the second does not, so the resize drops it.
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(GetFullPathNameW(path.c_str(), full.size(), full.data(), nullptr));
    return full;
}

std::wstring finalComponent(const std::wstring& path)
{
    const auto separator = path.find_last_of(L"\\/:");
    return separator == path.npos ? path : path.substr(separator + 1);
}

std::wstring pathInFolder(const std::wstring& folder, const std::wstring& name)
{
    // An empty name just ensures a closing backslash: C:\a gives C:\a\.
    return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

bool equalIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    // An ordinal comparison does not depend on the user's language.
    return CompareStringOrdinal(a.data(), a.size(), b.data(), b.size(), TRUE) == CSTR_EQUAL;
}
