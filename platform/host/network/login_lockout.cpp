#include "platform/host/network/login_lockout.h"

#include "os/kernel.h"
#include "os/symbols.h"
#include "platform/host/kernel/scheduler.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace host {
namespace {

using std::chrono::microseconds;
using namespace std::chrono_literals;

/// What the module publishes before its configuration says otherwise.
constexpr std::int16_t kDefaultAttempts = 3;
constexpr std::int16_t kDefaultMinutes = 3;
/// Names that nobody has are counted as well, or a lock-out would tell which names exist. This many names' failures
/// are kept at most. A name is never forgotten for others: while the table is full, the refusal of a name that it
/// lacks waits until the oldest failures are a lock-out duration old, so no more names are taken in one duration.
constexpr std::size_t kMostNames = 4096;
/// As much of a name as the module's user table holds: so that the line fits a record of the kernel error log.
constexpr std::size_t kLoggedNameLength = 22;
/// The kernel error log is told of this many lock-outs in full, and of one more for each while that passes; of the
/// others it is told how many there were, once a minute while they go on.
constexpr int kFullLines = 3;
constexpr auto kFullLineEvery = 20min;
constexpr auto kReportInterval = 1min;
constexpr int kReporterPriority = 200;

/// A name's key costs the same whatever the name's length, which is the client's to choose.
using NameKey = std::array<std::uint8_t, SHA256_DIGEST_LENGTH>;

struct Failures {
    int count = 0;
    /// Checks that have begun and not ended. A name with one is never forgotten, as its checker still refers to it.
    int underWay = 0;
    bool locked = false;
    /// Also when the lock-out began: refusals during one do not count.
    microseconds last{};
};

struct Policy {
    int attempts;
    int minutes;

    [[nodiscard]] bool inForce() const { return attempts > 0 && minutes > 0; }
    [[nodiscard]] microseconds duration() const { return std::chrono::minutes(minutes); }
};

/// What the kernel error log has been told of the lock-outs.
struct Report {
    std::int64_t fullLinesLeft = kFullLines;
    microseconds refilled{};
    int untold = 0;
    bool reporting = false;
};

/// Never destroyed: connections may still log in while the program ends.
struct LockOuts {
    std::map<NameKey, Failures> names;
    /// Where refusals wait for room in `names`.
    WaitQueue room{"room among the SSH lock-out's names"};
    Report report;
};
LockOuts& lockOuts = *new LockOuts;

/// Where the module keeps something, or null. Looked up at the first login, when the module has long been loaded,
/// and not again: a symbol stays where it is while the module runs, and the lookup reads the whole symbol table.
struct ModuleSymbol {
    const char* name;
    std::optional<void*> address;

    [[nodiscard]] void* find()
    {
        void* found = nullptr;
        if (!address)
            address = os::symFind(name, &found) == os::kOk ? found : nullptr;
        return *address;
    }
};

ModuleSymbol attemptsSymbol{"_sshinvalidattempts"};
ModuleSymbol minutesSymbol{"_sshlockoutduration"};
ModuleSymbol errorLogSymbol{"_kernel_error_log"};

/// The module's value, or the default for a module that publishes none.
std::int16_t published(ModuleSymbol& symbol, std::int16_t fallback)
{
    const void* address = symbol.find();
    return address ? *static_cast<const std::int16_t*>(address) : fallback;
}

Policy policy()
{
    return {published(attemptsSymbol, kDefaultAttempts), published(minutesSymbol, kDefaultMinutes)};
}

/// The module takes a name with blanks behind it for the user of that name.
std::string_view userOf(std::string_view name)
{
    return name.substr(0, name.find_last_not_of(" \t") + 1);
}

NameKey keyOf(std::string_view user)
{
    NameKey key{};
    unsigned size = 0;
    EVP_Digest(user.data(), user.size(), key.data(), &size, EVP_sha256(), nullptr);
    return key;
}

/// Once its last failure, or the start of its lock-out, is a duration old, a name starts again from nothing.
bool expired(const Failures& failures, const Policy& policy)
{
    return failures.count > 0 && uptime() - failures.last >= policy.duration();
}

void forgetExpired(const Policy& policy)
{
    std::erase_if(lockOuts.names,
                  [&](const auto& entry) { return entry.second.underWay == 0 && expired(entry.second, policy); });
}

/// Waits until the table has room for one more name, forgetting the names whose failures are a duration old.
void awaitRoom(const Policy& policy)
{
    auto& names = lockOuts.names;
    while (names.size() > kMostNames && (forgetExpired(policy), names.size() > kMostNames)) {
        auto oldest = microseconds::max();
        for (const auto& [key, failures] : names)
            if (failures.underWay == 0 && failures.count > 0)
                oldest = std::min(oldest, failures.last);
        const auto left = oldest == microseconds::max() ? kReportInterval : oldest + policy.duration() - uptime();
        lockOuts.room.wait(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()) + 1);
    }
}

void forget(std::map<NameKey, Failures>::iterator entry)
{
    lockOuts.names.erase(entry);
    lockOuts.room.wakeAll();
}

bool refused(Failures& failures, const Policy& policy)
{
    if (expired(failures, policy))
        failures = {.underWay = failures.underWay};
    return failures.locked || failures.count + failures.underWay >= policy.attempts;
}

void writeToErrorLog(const std::string& line)
{
    if (void* routine = errorLogSymbol.find())
        reinterpret_cast<int (*)(const char*)>(routine)(line.c_str());
}

/// Tells the error log once a minute how many lock-outs it was not told of, until a minute passes without one.
void reportUntold()
{
    Report& report = lockOuts.report;
    WaitQueue interval("the next report of SSH lock-outs");
    while (interval.wait(static_cast<int>(std::chrono::milliseconds(kReportInterval).count())) ==
               WaitQueue::Wake::timeout &&
           report.untold > 0) {
        writeToErrorLog("SSH: " + std::to_string(report.untold) + " more names locked out in the last minute");
        report.untold = 0;
    }
    report.reporting = false;
}

/// Earns the full lines that the time since the last has brought.
void refill(Report& report)
{
    const auto now = uptime();
    const std::int64_t earned = (now - report.refilled) / kFullLineEvery;
    report.fullLinesLeft = std::min<std::int64_t>(kFullLines, report.fullLinesLeft + earned);
    report.refilled = report.fullLinesLeft == kFullLines ? now : report.refilled + earned * kFullLineEvery;
}

/// The name comes from whoever connects: it is shown as printable text only, and a flood of lock-outs may fill
/// neither the error log, which lives in battery-backed memory, nor the view of what happened before.
void logLockOut(std::string_view user, const Policy& policy)
{
    Report& report = lockOuts.report;
    refill(report);
    if (report.fullLinesLeft > 0) {
        --report.fullLinesLeft;
        std::string shown(user.substr(0, kLoggedNameLength));
        std::ranges::replace_if(
            shown, [](char c) { return c < ' ' || c > '~'; }, '?');
        writeToErrorLog("SSH: " + shown + " locked out for " + std::to_string(policy.minutes) + " min after " +
                        std::to_string(policy.attempts) + " failures");
        return;
    }
    ++report.untold;
    if (!report.reporting)
        report.reporting = spawn("ipssh_lockouts", kReporterPriority, reportUntold) != os::TaskId::none;
}

/// True when the name is locked out from now on. `ended` is when the check ended: a failure that waited for room
/// dates from then, or its lock-out would last longer than a duration.
bool count(std::map<NameKey, Failures>::iterator entry, LoginCheck check, microseconds ended, const Policy& policy)
{
    Failures& failures = entry->second;
    if (check != LoginCheck::unjudged) {
        failures.count = check == LoginCheck::accepted ? 0 : failures.count + 1;
        failures.last = std::max(failures.last, ended);
    }
    failures.locked = failures.count >= policy.attempts;
    const bool locked = failures.locked;
    if (failures.count == 0 && failures.underWay == 0)
        forget(entry);
    return locked;
}

} // namespace

bool tryLogin(std::string_view name, const std::function<LoginCheck()>& check)
{
    const Policy rule = policy();
    if (!rule.inForce())
        return check() == LoginCheck::accepted;

    const std::string_view user = userOf(name);
    // Kept by the map until no check refers to it; a name new to it goes in at once, and waits for room only when
    // its first failure is to be kept.
    const auto entry = lockOuts.names.try_emplace(keyOf(user)).first;
    Failures& failures = entry->second;
    if (refused(failures, rule)) {
        if (failures.count == 0 && failures.underWay == 0)
            forget(entry);
        return false;
    }

    // Deleted halfway, the task would leave the name one check short for good.
    os::taskSafe();
    ++failures.underWay;
    const LoginCheck result = check();
    const auto ended = uptime();
    if (result == LoginCheck::refused && failures.count == 0)
        awaitRoom(rule);
    --failures.underWay;
    const bool locked = count(entry, result, ended, rule);
    if (locked)
        logLockOut(user, rule);
    os::taskUnsafe();
    return result == LoginCheck::accepted;
}

} // namespace host
