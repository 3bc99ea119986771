#include "installer/manifest_conditions.h"

#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "korva8360/baud_table.h"
#include "korva8360/md5_trailer.h"

namespace korva {
namespace {

Verdict test_BBAUD_Condition(std::string_view argument, const std::string&)
{
    const auto wanted = leadingInteger(argument);
    if (!wanted)
        return Verdict::invalid;
    int rate = 0;
    aeGetBraxBaudRate(&rate);
    return rate == *wanted ? Verdict::carryOut : Verdict::notRequired;
}

Verdict test_MD5Mismatch_Condition(std::string_view argument, const std::string& location)
{
    const File installed = File::forReading(location.c_str());
    char digest[kDigestTextSize];
    const bool claimsToMatch = installed && MD5_getMD5Digest(installed.fd(), digest) == 0 &&
                               argument.starts_with(std::string_view(digest, sizeof digest));
    return claimsToMatch && fileVerifies(location.c_str()) ? Verdict::notRequired : Verdict::carryOut;
}

struct ConditionTest {
    std::string_view keyword;
    /// Is given what follows the ":".
    Verdict (*test)(std::string_view argument, const std::string& location);
};

constexpr ConditionTest conditionTestList[] = {
    {"BBAUD", test_BBAUD_Condition},
    {"MD5Mismatch", test_MD5Mismatch_Condition},
};

} // namespace

Verdict testCondition(std::string_view condition, const std::string& location)
{
    for (const auto& [keyword, test] : conditionTestList) {
        if (!equalsIgnoringCase(condition.substr(0, keyword.size()), keyword))
            continue;
        const std::size_t colon = condition.find(':');
        const Verdict verdict =
            colon == std::string_view::npos ? Verdict::invalid : test(condition.substr(colon + 1), location);
        if (verdict == Verdict::invalid)
            os::printf("\n   ERROR: Invalid 'Condition' pair: '%s'\n", std::string(condition).c_str());
        return verdict;
    }
    os::printf("\n   ERROR: Unknown Condition: '%s'\n", std::string(condition).c_str());
    return Verdict::invalid;
}

} // namespace korva
