#include "menus/screens/system/buffer_list.h"

#include "foundation/memory/heap.h"
#include "foundation/system/command_status.h"
#include "foundation/system/link_stubs.h"
#include "menus/logs/logger.h"
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/engine/list_screen.h"
#include "menus/screens/points/key_lists.h"
#include "menus/screens/system/buffer_types.h"
#include "monitor/security/user_log.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr int kHeadingColumn = 2;
constexpr int kEntryColumn = 7;
/// As the number of entries deleted.
constexpr int kAllEntries = -1;

/// Calls `use(ring)` under the ring's lock, if there is a ring.
template <typename Ring, typename Use>
void withRing(const vr_wcb* window, const BufferType<Ring>& type, Use use)
{
    if constexpr (std::is_same_v<Ring, LoggerRing>) {
        if (const LoggerLock token; token.ring())
            use(*token.ring());
    } else if (const PreemptionOff writers; Ring* ring = window->tables.*type.ring) {
        use(*ring);
    }
}

void exportUserLog(vr_wcb* window)
{
    const int status = J685_SaveUserLogToCSV(nullptr);
    const std::string line = status == kSuccess
                                 ? formatted("      Saved User Log to '%s'", kDefaultUserLogFile)
                                 : formatted("  *ERROR writing to '%s' (Err:%d)", kDefaultUserLogFile, status);
    vr_display_dialog_line_32(window, line.c_str());
}

/// Draws from a copy of its own, so that the ring's lock is never held while the terminal is written.
template <typename Ring>
class BufferList : public ListScreen {
public:
    using Entry = typename Ring::Entry;

    BufferList(vr_wcb* window, vr_point_cursor& place, const BufferType<Ring>& type, std::span<Entry> copy)
        : ListScreen(window, {.screenColumns = type.screenColumns}, place.index), place_(place), type_(type),
          copy_(copy)
    {
    }
    ~BufferList() override
    {
        place_.index = cursor_;
        if (wide())
            vr_display_set_columns(window_, false);
    }

private:
    [[nodiscard]] bool wide() const { return shape_.screenColumns > kScreenColumns; }
    [[nodiscard]] std::uint32_t count() const override { return used_; }

    int opening() override
    {
        if (type_.sort)
            vr_display_dialog_line_32(window_, text(Text::sortingSoe));
        update();
        return key::redraw;
    }

    void drawHeadings() override
    {
        if (wide())
            vr_display_set_columns(window_, true);
        drawFrame(text(type_.title), text(shape_.hint), type_.keys);
        shadow_.put(headingRow(), kHeadingColumn, text(type_.heading));
    }

    void drawLine(std::uint32_t line, int row) override
    {
        shadow_.put(row, 1, line < used_ ? formatted("%5u", line + 1) : "     ");
        shadow_.putLine(row, kEntryColumn, line < used_ ? type_.line(copy_[line], inputs_) : "", lookOf(line));
    }

    void refresh() override
    {
        update();
        ListScreen::refresh();
    }

    void update()
    {
        withRing(window_, type_, [this](Ring& ring) {
            q935_buffer_changed(ring);
            used_ = std::min<std::size_t>(ring.size(), copy_.size());
            for (std::uint32_t i = 0; i < used_; ++i)
                copy_[i] = ring[static_cast<int>(i)];
        });
        if (type_.sort)
            type_.sort(copy_.first(used_));
    }

    /// Keeps the cursor on its entry when older ones have gone. Returns how many have.
    std::uint32_t q935_buffer_changed(const Ring& ring)
    {
        const int oldest = ring.header.oldest;
        const int before = oldest_.value_or(oldest);
        const std::uint32_t gone = oldest >= before ? oldest - before : ring.capacity() + oldest - before;
        oldest_ = oldest;
        cursor_ -= std::min(cursor_, gone);
        return gone;
    }

    int react(int key) override
    {
        if (type_.deletion && (key == kDeleteAllKey || key == kDeleteToCursorKey)) {
            if (type_.changeBit && !permitted(window_, Right::change, *type_.changeBit))
                return q935_access_denied(window_);
            deleteEntries(key == kDeleteAllKey);
            return kRefresh;
        }
        if (type_.sort && key == kSortKey) {
            ListScreen::react(key::first);
            return opening();
        }
        if (std::is_same_v<Ring, UserEventRing> && withLetters(key, "X") == kExportKey)
            exportUserLog(window_);
        return ListScreen::react(key);
    }

    void deleteEntries(bool all)
    {
        int before = 0;
        int deleted = 0;
        withRing(window_, type_, [&](Ring& ring) {
            // What has come in since the last refresh has not been seen, and must not take the place of what has.
            const int seen = static_cast<int>(std::min(cursor_ + 1, used_));
            before = ring.size();
            deleted = all ? before : std::min(seen - static_cast<int>(q935_buffer_changed(ring)), before);
            if (all)
                ring.clear();
            else if (deleted > 0)
                ring.dropOldest(deleted);
        });
        if (win_userinfo user{}; deleted > 0 && vr_get_userinfo(window_, &user) == 0)
            syslog_logVelmorisAction(window_->portName, &user, *type_.deletion, all ? kAllEntries : deleted, before);
    }

    vr_point_cursor& place_;
    const BufferType<Ring>& type_;
    std::span<Entry> copy_;
    std::uint32_t used_ = 0;
    std::optional<int> oldest_;
    Descriptions inputs_{kDigitalInputDescriptions};
};

template <typename Ring>
int display(vr_wcb* window, vr_point_cursor& cursor, const BufferType<Ring>& type)
{
    using Entry = typename Ring::Entry;
    if (!demand(window, Right::view, type.viewBit))
        return key::escape;

    cursor.count = 0;
    withRing(window, type, [&](const Ring& ring) { cursor.count = ring.capacity(); });
    if (type.none && cursor.count == 0)
        return nothingToDisplay(window, text(type.title), std::string(text(Text::systemContainsNo)) + text(*type.none));

    const Buffer copy(cursor.count * sizeof(Entry));
    if (!copy)
        return leaveWithMessage(window, text(Text::noMemory));
    return BufferList<Ring>(window, cursor, type, {reinterpret_cast<Entry*>(copy.data()), cursor.count}).run();
}

} // namespace

int displayBuffer(vr_wcb* window, vr_point_cursor& cursor)
{
    switch (cursor.type) {
    case DisplayType::cosBuffer:
        return display(window, cursor, kCosBuffer);
    case DisplayType::soeBuffer:
        return display(window, cursor, kSoeBuffer);
    case DisplayType::logger:
        return display(window, cursor, kLoggerBuffer);
    case DisplayType::userLog:
        return display(window, cursor, kUserLog);
    default:
        return key::escape;
    }
}

} // namespace korva::menus
