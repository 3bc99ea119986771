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

/// A new file, open for this caller alone, that the output is written to before it takes the output's name.
struct Temporary {
    std::wstring path;
    File file;
};

/// Creates an empty file of a name that nothing in the folder has yet; no file on failure.
/// Windows' own call for this fills a buffer of MAX_PATH characters, and runs past its end in a longer folder.
Temporary createTemporary(const std::wstring& folder)
{
    constexpr unsigned kNames = 0x10000;
    const unsigned first = GetTickCount() ^ GetCurrentProcessId();
    for (unsigned tried = 0; tried < kNames; ++tried) {
        Temporary temporary{pathInFolder(folder, L"pv" + std::to_wstring((first + tried) % kNames) + L".tmp"), {}};
        temporary.file = createForWriting(temporary.path);
        if (temporary.file || (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS))
            return temporary;
    }
    return {};
}

bool fill(HANDLE file, std::span<const std::byte> contents)
{
    DWORD written = 0;
    return WriteFile(file, contents.data(), contents.size(), &written, nullptr) && written == contents.size() &&
           FlushFileBuffers(file);
}

} // namespace

bool writeOutputFile(const std::wstring& folder, const std::wstring& name, std::span<const std::byte> contents)
{
    // Windows looks a folder up without the blanks and dots at its end, but keeps them in a name joined to it.
    const std::wstring place = fullPath(folder);
    if (!isFileName(name) || place.empty())
        return false;

    Temporary temporary = createTemporary(place);
    if (!temporary.file)
        return false;

    const bool filled = fill(temporary.file.get(), contents);
    temporary.file.reset(); // An open file cannot be renamed.
    const std::wstring output = pathInFolder(place, name);
    if (filled && MoveFileExW(temporary.path.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;

    DeleteFileW(temporary.path.c_str());
    return false;
}

} // namespace ResourceUtils
