#include "os/network.h"

#include <charconv>
#include <map>
#include <string>

namespace os {
namespace {

std::map<std::string, std::string, std::less<>> variables;

} // namespace

int ipcom_sysvar_set(const char* name, const char* value, int flags)
{
    if (!(flags & kSysvarOverwrite) && variables.contains(name))
        return IPCOM_ERR_DUPLICATE;
    variables[name] = value;
    return kOk;
}

int ipcom_sysvar_get_as_int(const char* name, int fallback)
{
    const auto found = variables.find(name);
    if (found == variables.end())
        return fallback;

    int value = 0;
    const char* end = found->second.data() + found->second.size();
    const auto result = std::from_chars(found->second.data(), end, value);
    return result.ec == std::errc() && result.ptr == end ? value : fallback;
}

} // namespace os
