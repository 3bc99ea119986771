/*
 * Holds the board's directory and two maps of settings, one read from board.ini and one of
 * overrides, in a single instance made on first use. Lookups go through `setting`, which asks the
 * overrides before the file; the typed readers build on it and check a value only when it is asked
 * for. A malformed value thus goes unnoticed until its first use.
 */
#include "platform/host/board/settings.h"

#include <charconv>
#include <fstream>
#include <map>
#include <stdexcept>

namespace host {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

struct Settings {
    std::filesystem::path directory;
    Values file;
    Values overrides;
};

Settings& settings()
{
    static Settings instance;
    return instance;
}

// Text of nothing but blanks gives an empty string. The carriage return counts as a blank, so
// files with CRLF line ends read the same.
std::string trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

// The section becomes a prefix: "[pmc]" followed by "groups = 0x3" stores "0x3" under
// "pmc.groups". Keys ahead of any section have no prefix, and the last of several equal keys wins.
// A file that cannot be opened yields no lines and so no settings.
Values readIni(const std::filesystem::path& path)
{
    Values values;
    std::ifstream file(path);
    std::string section;
    std::string raw;
    for (int number = 1; std::getline(file, raw); ++number) {
        const std::string line = trimmed(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        // The first equals sign divides the line, so a value may contain more of them.
        const auto equals = line.find('=');
        if (line.front() == '[' && line.back() == ']')
            section = trimmed(line.substr(1, line.size() - 2)) + '.';
        else if (equals != std::string::npos && equals != 0)
            values[section + trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
        else
            throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": expected 'key = value'");
    }
    return values;
}

[[noreturn]] void refuse(std::string_view name, const std::string& value, const char* expected)
{
    throw std::runtime_error("setting " + std::string(name) + " is '" + value + "': expected " + expected);
}

} // namespace

const std::filesystem::path& boardDirectory()
{
    return settings().directory;
}

void useBoardDirectory(const std::filesystem::path& directory)
{
    // Made absolute so that a later change of the working directory does not move it.
    settings().directory = std::filesystem::absolute(directory);
    settings().file = readIni(directory / "board.ini");
}

std::optional<std::string> setting(std::string_view name)
{
    for (const Values* values : {&settings().overrides, &settings().file}) {
        if (const auto found = values->find(name); found != values->end())
            return found->second;
    }
    return std::nullopt;
}

bool flagSetting(std::string_view name, bool fallback)
{
    const auto value = setting(name);
    if (value && value != "yes" && value != "no")
        refuse(name, *value, "yes or no");
    return value ? value == "yes" : fallback;
}

std::uint32_t numberSetting(std::string_view name, std::uint32_t fallback)
{
    const auto value = setting(name);
    if (!value)
        return fallback;
    const bool hexadecimal = value->starts_with("0x");
    const char* last = value->data() + value->size();
    std::uint32_t number = 0;
    const auto [end, error] =
        std::from_chars(value->data() + (hexadecimal ? 2 : 0), last, number, hexadecimal ? 16 : 10);
    // The whole text must be used up: "0x1F" gives 31, while "12k", "-1", a bare "0x" and
    // 4294967296, which does not fit, are refused.
    if (error != std::errc() || end != last)
        refuse(name, *value, "a number");
    return number;
}

void overrideSetting(std::string_view name, std::string_view value)
{
    settings().overrides[std::string(name)] = value;
}

bool expansionCardFitted()
{
    return flagSetting("pmc.fitted", true);
}

std::uint32_t expansionCardGroups()
{
    constexpr std::uint32_t kAllGroups = 0xF;
    // Bits above the four groups are dropped, so 0x1F gives 0xF. Without a card "pmc.groups" is
    // not even read.
    return expansionCardFitted() ? numberSetting("pmc.groups", kAllGroups) & kAllGroups : 0;
}

} // namespace host
