#include "shell/commands/password_rules.h"

#include "monitor/option_table.h"
#include "monitor/security/user_record.h"
#include "os/io.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace korva {
namespace {

struct Criteria {
    const char* name;
    std::size_t shortest;
    const char* lineEnd;
    int categories;
    const char* missingCategories;
    std::size_t forbiddenRun; ///< No so many consecutive characters of the user's name; 0 for no such rule.
};

/// By level.
constexpr std::array<Criteria, 3> kLevels{{
    {" Low - Min 6 chars", 6, "\r\n", 0, nullptr, 0},
    {"Medium - same as v150", 6, "\r\n", 3, "at least one", 3},
    {"High - IEEE 1686-2013 and NERC CIP v5 compliance.", 8, "\n", 4, "one or more", 2},
}};

constexpr std::string_view kCategories[] = {
    "abcdefghijklmnopqrstuvwxyz",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "0123456789",
    R"( !"#$%&'()*+,-./:;<=>?@[\]^_`{|}~)",
};

std::optional<std::uint32_t> configuredLevel()
{
    for (const OptionRecord& option : optionRecords())
        if (option.code == Option::passwordComplexity)
            return option.value;
    return std::nullopt;
}

const Criteria& criteriaInForce()
{
    const auto level = configuredLevel();
    return level && *level < kLevels.size() ? kLevels[*level] : kLevels.back();
}

bool hasLength(std::string_view password, const Criteria& criteria)
{
    if (password.size() >= criteria.shortest && password.size() <= kMaxPasswordLength)
        return true;
    os::printf("ERROR: Password length must be between %zu and %zu characters long%s", criteria.shortest,
               kMaxPasswordLength, criteria.lineEnd);
    return false;
}

bool hasCategories(std::string_view password, const Criteria& criteria)
{
    const auto isPresent = [&](std::string_view category) { return password.find_first_of(category) != password.npos; };
    if (std::ranges::count_if(kCategories, isPresent) >= criteria.categories)
        return true;
    os::printf("ERROR: Password does not contain characters from %s of these categories:\r\n"
               "  English upper case characters (A through Z)\r\n"
               "  English lower case characters (a through z)\r\n"
               "  Digits 0 through 9\r\n"
               "  Non-alphabetic characters (for example, !, $, #)\r\n",
               criteria.missingCategories);
    return false;
}

bool avoidsName(std::string_view password, std::string_view name, const Criteria& criteria)
{
    const std::size_t run = criteria.forbiddenRun;
    for (; run > 0 && name.size() >= run; name.remove_prefix(1)) {
        if (password.find(name.substr(0, run)) != password.npos) {
            os::printf("ERROR: Password cannot contain %zu or more consecutive characters from the user name\r\n", run);
            return false;
        }
    }
    return true;
}

} // namespace

int password_criteria(const char* password, const char* userName)
{
    const Criteria& criteria = criteriaInForce();
    const bool accepted =
        hasLength(password, criteria) && hasCategories(password, criteria) && avoidsName(password, userName, criteria);
    return accepted ? 0 : -1;
}

void showPasswdComplexity()
{
    os::printf("Complexity Level: %s%s\r\n", configuredLevel() ? "" : "Defaulted to ", criteriaInForce().name);
}

} // namespace korva
