/*
 * Keeps the maintenance log, a ring of short texts shared between tasks. The right to use it is a
 * token in an exchange: `LoggerLock` takes the token on construction and sends it back on
 * destruction, and writing, reading and adjusting go through it. `vr_logger_parameters` instead
 * finds the ring by its table and takes no token. Writing also waits for the exchange to appear.
 */
#include "menus/logs/logger.h"

#include "foundation/config/partitions.h"
#include "foundation/database/records.h"
#include "foundation/database/tables.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/process.h"
#include "foundation/executive/semaphore.h"
#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace korva {
namespace {

constexpr int kAttachTries = 500;
constexpr std::uint32_t kRetryTicks = 10;
constexpr std::size_t kMaxMessageLength = 60;

bool applicationsRun()
{
    // One comparison tests three flags: active must be set, service mode and disabled clear.
    return (systemState() & (kStateActive | kStateServiceMode | kStateDisabled)) == kStateActive;
}

// Waits up to 500 times 10 ticks, 5,000 in all; after that `velmoris_logger` drops the message and
// returns 0.
bool awaitExchange()
{
    for (int tries = 0; tries < kAttachTries; ++tries) {
        Xid exchange = Xid::none;
        if (attach_x(menus::kLoggerExchange, &exchange) == p2vStatus::ok)
            return true;
        pause_p(kRetryTicks);
    }
    return false;
}

std::string senderName()
{
    char name[kNameTextSize] = "";
    if (name_task(Pid::none, name) > 0) {
        const std::string_view text = name;
        // Strips a leading part in braces: "{3}ABC" gives "ABC". With no closing brace, `npos + 1`
        // wraps to 0 and the name stays whole.
        return std::string(text.starts_with('{') ? text.substr(text.find('}') + 1) : text);
    }
    constexpr const char* kBySshPort[] = {"VxWs", "WSSH", "CSSH"};
    // Shifted by one so that -1 selects "VxWs"; the index has to lie between -1 and 1.
    return kBySshPort[p2vFindSshPortIndex(os::taskIdSelf()) + 1];
}

/// Holds the log while the action runs on it, once the index is known to name one of its entries.
template <typename Action>
int onLoggerEntry(int index, std::uint32_t timeout, Action action)
{
    const menus::LoggerLock lock(timeout);
    LoggerRing* ring = lock.ring();
    if (!ring)
        return lock.status();
    if (index < 0 || index >= ring->size())
        return kNoLoggerEntry;
    return action(*ring);
}

} // namespace

menus::LoggerLock::LoggerLock(std::uint32_t timeout)
{
    Xid exchange = Xid::none;
    if (attach_x(kLoggerExchange, &exchange) != p2vStatus::ok)
        return;

    p2vMsg message{};
    if (const p2vStatus taken = req_x(exchange, &message, kWait, timeout); taken != p2vStatus::ok) {
        status_ = taken == p2vStatus::timeout ? kLoggerBusy : kLoggerUnavailable;
        return;
    }
    // Set only once the token is taken, so the destructor sends back nothing it did not receive.
    exchange_ = exchange;
    token_ = fromMessage<LoggerToken>(message);
    if (token_.semaphore != Sid::none)
        sm_p(token_.semaphore, kWait, kNoTimeLimit);
    status_ = token_.ring ? 0 : kNoLogger;
}

menus::LoggerLock::~LoggerLock()
{
    if (exchange_ == Xid::none)
        return;
    // Released in reverse order, so the next holder of the token does not find the semaphore still
    // taken by this one.
    if (token_.semaphore != Sid::none)
        sm_v(token_.semaphore);
    send_x(exchange_, toMessage(token_));
}

int velmoris_logger(const char* format, ...)
{
    if (!applicationsRun())
        return kLoggerUnavailable;
    if (!awaitExchange())
        return 0;

    char message[kMaxMessageLength + 1];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);

    // Composed before the lock is taken, to keep the token away from other tasks only briefly.
    vr_logger_entry entry{};
    setText(entry.text, formatted("%s P%d: %s", senderName().c_str(), nodeId_p() + 1, message));

    const menus::LoggerLock lock;
    if (!lock.ring())
        return kLoggerUnavailable;
    if (lock.ring()->append(entry))
        korvaSLCVelmorisErrorMsg(entry.text);
    return 0;
}

int vr_logger_parameters(int* entrySize, int* entriesInUse)
{
    *entrySize = sizeof(vr_logger_entry);
    TID* table = nullptr;
    find_table(menus::kLoggerTable, &table);
    const LoggerRing* ring = locateRecord<LoggerRing>(table);
    if (!ring)
        return kNoLogger;
    *entriesInUse = ring->size();
    return 0;
}

int vr_read_logger(int index, int length, char* buffer, std::uint32_t timeout)
{
    return onLoggerEntry(index, timeout, [&](LoggerRing& ring) {
        // A negative length counts as 0; cast directly, it would become a huge size.
        setPaddedText({buffer, static_cast<std::size_t>(std::max(length, 0))}, fieldText(ring[index].text));
        return 0;
    });
}

// The index must name an entry even for `kLoggerEmpty`, so an empty log answers `kNoLoggerEntry`.
// Dropping through index 4 removes five entries, as 0 is the oldest.
int vr_logger_adjust(int operation, int index, std::uint32_t timeout)
{
    return onLoggerEntry(index, timeout, [&](LoggerRing& ring) {
        if (operation == kLoggerEmpty)
            ring.clear();
        else if (operation == kLoggerDropThrough)
            ring.dropOldest(index + 1);
        else
            return kNoLoggerEntry;
        return 0;
    });
}

} // namespace korva
