#include "platform/host/network/login_lockout.h"

#include "os/kernel.h"
#include "os/symbols.h"
#include "platform/host/kernel/scheduler.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace host {
namespace {

using std::chrono::microseconds;

/// What the module publishes before its configuration says otherwise.
constexpr std::int16_t kDefaultAttempts = 3;
constexpr std::int16_t kDefaultMinutes = 3;
/// Names that nobody has are counted as well, or a lock-out would tell which names exist. Past this many, the name
/// whose last failure lies furthest back is forgotten, unless it is locked out.
constexpr std::size_t kMostNames = 256;
/// As much of a name as the module's user table holds: so that the line fits a record of the kernel error log.
constexpr std::size_t kLoggedNameLength = 22;

struct Failures {
    int count = 0;
    /// Checks that have begun and not ended. A name with one is never forgotten, as its checker still refers to it.
    int underWay = 0;
    std::optional<microseconds> lockedSince;
    microseconds last{};
};

struct Policy {
    int attempts;
    int minutes;

    [[nodiscard]] bool inForce() const { return attempts > 0 && minutes > 0; }
    [[nodiscard]] microseconds duration() const { return std::chrono::minutes(minutes); }
};

/// Never destroyed: connections may still log in while the program ends.
std::map<std::string, Failures, std::less<>>& names = *new std::map<std::string, Failures, std::less<>>;

/// The module's value, or the default for a module that publishes none.
std::int16_t published(const char* name, std::int16_t fallback)
{
    void* address = nullptr;
    return os::symFind(name, &address) == os::kOk ? *static_cast<const std::int16_t*>(address) : fallback;
}

Policy policy()
{
    return {published("_sshinvalidattempts", kDefaultAttempts), published("_sshlockoutduration", kDefaultMinutes)};
}

/// The module takes a name with blanks behind it for the user of that name.
std::string_view userOf(std::string_view name)
{
    return name.substr(0, name.find_last_not_of(" \t") + 1);
}

bool lockOutOver(const Failures& failures, const Policy& policy)
{
    return failures.lockedSince && uptime() - *failures.lockedSince >= policy.duration();
}

/// A name that is locked out is kept until its time is over, or a flood of other names would end its lock-out early;
/// those are bounded by the time that locking a name takes.
void forgetOldest(const Policy& policy)
{
    std::erase_if(names,
                  [&](const auto& entry) { return entry.second.underWay == 0 && lockOutOver(entry.second, policy); });
    auto oldest = names.end();
    for (auto entry = names.begin(); entry != names.end(); ++entry)
        if (entry->second.underWay == 0 && !entry->second.lockedSince &&
            (oldest == names.end() || entry->second.last < oldest->second.last))
            oldest = entry;
    if (oldest != names.end())
        names.erase(oldest);
}

Failures& failuresOf(std::string_view user, const Policy& policy)
{
    if (const auto found = names.find(user); found != names.end())
        return found->second;
    if (names.size() >= kMostNames)
        forgetOldest(policy);
    return names.emplace(user, Failures{}).first->second;
}

bool refused(Failures& failures, const Policy& policy)
{
    if (lockOutOver(failures, policy))
        failures = {.underWay = failures.underWay, .last = failures.last};
    return failures.lockedSince || failures.count + failures.underWay >= policy.attempts;
}

/// The name comes from whoever connects: it is shown as printable text only.
void logLockOut(std::string_view user, const Policy& policy)
{
    std::string shown(user.substr(0, kLoggedNameLength));
    std::ranges::replace_if(
        shown, [](char c) { return c < ' ' || c > '~'; }, '?');
    const std::string line = "SSH: " + shown + " locked out for " + std::to_string(policy.minutes) + " min after " +
                             std::to_string(policy.attempts) + " failures";
    void* routine = nullptr;
    if (os::symFind("_kernel_error_log", &routine) == os::kOk)
        reinterpret_cast<int (*)(const char*)>(routine)(line.c_str());
}

/// True when the name is locked out from now on.
bool count(std::string_view user, Failures& failures, bool accepted, const Policy& policy)
{
    failures.count = accepted ? 0 : failures.count + 1;
    failures.last = uptime();
    const bool locked = failures.count >= policy.attempts;
    if (locked)
        failures.lockedSince = failures.last;
    if (failures.count == 0 && failures.underWay == 0)
        names.erase(names.find(user));
    return locked;
}

} // namespace

bool tryLogin(std::string_view name, const std::function<bool()>& check)
{
    const Policy rule = policy();
    if (!rule.inForce())
        return check();

    const std::string user(userOf(name));
    Failures& failures = failuresOf(user, rule);
    if (refused(failures, rule))
        return false;

    // Deleted halfway, the task would leave the name one check short for good.
    os::taskSafe();
    ++failures.underWay;
    const bool accepted = check();
    --failures.underWay;
    if (count(user, failures, accepted, rule))
        logLockOut(user, rule);
    os::taskUnsafe();
    return accepted;
}

} // namespace host
