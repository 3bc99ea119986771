#include "foundation/system/error_log.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/memory/allocators.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"
#include "foundation/time/clock.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace korva {

namespace {

/// From this length on a text and its time stamp take a record each.
constexpr std::size_t kLongText = 60;
/// A longer list runs in a circle.
constexpr std::uint32_t kMostRecords = (kNvHeapEnd - kConfigBase) / (sizeof(nvblock) + sizeof(kernel_error_rec));

std::vector<std::string> recordTexts(const std::string& text)
{
    Date date{};
    Time time{};
    if (get_t(&date, &time, nullptr) != p2vStatus::ok)
        return {text};
    const std::string stamp = formatted("%02d/%02d/%04d %02d:%02d:%02d>", date.month, date.day, date.year.value(),
                                        time.hour, time.minute, time.second);
    if (text.size() < kLongText)
        return {stamp + text};
    return {stamp, text};
}

kernel_error_rec* recordAt(std::uint32_t address)
{
    return address > systemPointer(kSysNvramFree) ? configRecord<kernel_error_rec>(address) : nullptr;
}

/// Null when the list is damaged.
kernel_error_rec* lastRecord(std::uint32_t head)
{
    kernel_error_rec* record = recordAt(head);
    for (std::uint32_t count = 1; record && record->next; ++count)
        record = count < kMostRecords ? recordAt(record->next.address()) : nullptr;
    return record;
}

/// A list of new records: all of them, or null.
kernel_error_rec* makeRecords(std::span<const std::string> texts)
{
    auto* record = static_cast<kernel_error_rec*>(nvalloc(sizeof(kernel_error_rec)));
    if (!record)
        return nullptr;
    setPaddedText(record->text, texts.front());
    record->next = texts.size() > 1 ? makeRecords(texts.subspan(1)) : nullptr;
    if (texts.size() == 1 || record->next)
        return record;
    nvfree(record);
    return nullptr;
}

bool append(std::vector<std::string> texts)
{
    const PreemptionOff exclusive;
    const std::string state = formatted("%04X - SYSTEM STATE WORD", systemState());
    const std::uint32_t head = systemPointer(kSysErrorLog);
    if (head == 0) {
        texts.insert(texts.begin(), state);
        const kernel_error_rec* records = makeRecords(texts);
        return records && s_sysptr(kSysErrorLog, toAddress(records)) == 0;
    }

    kernel_error_rec* last = lastRecord(head);
    if (!last)
        return false;
    last->next = makeRecords(texts);
    if (!last->next)
        return false;
    setPaddedText(recordAt(head)->text, state);
    return true;
}

} // namespace

int _kernel_error_log(const char* text)
{
    if (systemState() & kStateServiceMode)
        return 1;
    if (!append(recordTexts(text)))
        return 1;
    korvaSLCKernelMsg(text);
    return 0;
}

int _kernel_error_log_fmt(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = vformatted(format, arguments);
    va_end(arguments);
    return _kernel_error_log(text.substr(0, sizeof kernel_error_rec::text).c_str());
}

} // namespace korva
