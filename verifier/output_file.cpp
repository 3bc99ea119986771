#include "output_file.h"

#include "win32.h"

#include <algorithm>

namespace ResourceUtils {
namespace {

constexpr std::wstring_view kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
constexpr std::wstring_view kNumberedDevices[] = {L"COM", L"LPT"};
constexpr std::wstring_view kDeviceNumbers = L"123456789\u00B9\u00B2\u00B3"; // Windows counts superscripts too.

bool isAmong(std::wstring_view name, std::span<const std::wstring_view> names)
{
    return std::ranges::any_of(names, [name](std::wstring_view other) { return equalIgnoringCase(name, other); });
}

/// Neither an extension nor blanks before it stop a name from meaning a device: "nul .txt" is one.
bool isDeviceName(std::wstring_view name)
{
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (stem.ends_with(L' '))
        stem.remove_suffix(1);

    if (!stem.empty() && kDeviceNumbers.find(stem.back()) != stem.npos)
        return isAmong(stem.substr(0, stem.size() - 1), kNumberedDevices);
    return isAmong(stem, kDevices);
}

bool isFileName(std::wstring_view name)
{
    // Windows drops trailing dots and blanks, and stops reading at a null character.
    const bool meansFolder = name.find_first_not_of(L". ") == name.npos;
    const bool cutShort = name.find(L'\0') != name.npos;
    return !meansFolder && !cutShort && !isDeviceName(name);
}

bool fill(const std::wstring& path, std::span<const std::byte> contents)
{
    const File file = openForWriting(path);
    DWORD written = 0;
    return file && WriteFile(file.get(), contents.data(), contents.size(), &written, nullptr) &&
           written == contents.size() && FlushFileBuffers(file.get());
}

} // namespace

bool writeOutputFile(const std::wstring& folder, const std::wstring& name, std::span<const std::byte> contents)
{
    wchar_t temporary[MAX_PATH];
    if (!isFileName(name) || !GetTempFileNameW(pathInFolder(folder, L"").c_str(), L"pv", 0, temporary))
        return false;

    const std::wstring output = pathInFolder(folder, name);
    if (fill(temporary, contents) && MoveFileExW(temporary, output.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;

    DeleteFileW(temporary);
    return false;
}

} // namespace ResourceUtils
