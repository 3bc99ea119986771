#include "foundation/config/image_check.h"
#include "foundation/database/tid.h"
#include "foundation/memory/nv_heap.h"
#include "menus/logs/rings.h"
#include "menus/ports/configuration.h"
#include "monitor/security/password_text.h"
#include "monitor/security/user_events.h"
#include "monitor/security/user_record.h"
#include "win/api/configuration.h"
#include "win/points/point_table.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

namespace heap = start_up_heap;

// The image check judges the heap by these sizes, which it cannot take from the applications themselves.
TEST(StartUpHeap, TheImageCheckKnowsTheSizesOfWhatTheApplicationsMake)
{
    EXPECT_EQ(heap::kBlockHeader, sizeof(nvblock));
    EXPECT_EQ(heap::kTableIdentifier, sizeof(TID));
    EXPECT_EQ(heap::kUserRecord, sizeof(UserRecord));
    EXPECT_EQ(heap::kUserName, offsetof(UserRecord, name));
    EXPECT_EQ(heap::kPasswordLine, kUserNameLength + kBareLineLength);
    EXPECT_EQ(heap::kChangeLogEntry, kUserNameLength + std::string_view(":Created\n").size());

    EXPECT_EQ(heap::kLoginEntry, sizeof(vr_login_entry));
    EXPECT_EQ(heap::kUserEventEntry, sizeof(UserEventRecord));
    EXPECT_EQ(heap::kLoggerEntry, sizeof(vr_logger_entry));
    EXPECT_EQ(heap::kSoeEntry, sizeof(vr_soe_entry));
    EXPECT_EQ(heap::kCosEntry, sizeof(vr_cos_entry));
    EXPECT_EQ(heap::kLogSizesRecord, sizeof(menus::BufferSizes));
    EXPECT_EQ(heap::kSoeSize, offsetof(menus::BufferSizes, soe));
    EXPECT_EQ(heap::kCosSize, offsetof(menus::BufferSizes, cos));
    EXPECT_EQ(heap::kLoggerSize, offsetof(menus::BufferSizes, logger));
    EXPECT_EQ(heap::kLoginsSize, offsetof(menus::BufferSizes, logins));
    EXPECT_EQ(heap::kLogOptions, offsetof(menus::BufferSizes, options));
    EXPECT_EQ(heap::kSoeKept, menus::BufferSizes::kSoeInNvram);
    EXPECT_EQ(heap::kCosKept, menus::BufferSizes::kCosInNvram);
    EXPECT_EQ(heap::kLoggerKept, menus::BufferSizes::kLoggerInNvram);

    EXPECT_EQ(heap::kPortRecord, sizeof(menus::vr_port_record));
    EXPECT_EQ(heap::kPortEnabled, offsetof(menus::vr_port_record, enabled));
    EXPECT_EQ(heap::kPortSoe, offsetof(menus::vr_port_record, soeEntries));
    EXPECT_EQ(heap::kPortCos, offsetof(menus::vr_port_record, cosEntries));

    EXPECT_EQ(heap::kWinRecord, sizeof(win_cfg_record));
    EXPECT_EQ(heap::kWinOptions, offsetof(win_cfg_record, options));
    EXPECT_EQ(heap::kOwnerRecord, sizeof(win_dca_record));
    EXPECT_EQ(offsetof(win_dca_record, points), 0U);
    ASSERT_EQ(win::kPointTypes.size(), heap::kPointRecords.size());
    for (std::size_t type = 0; type < win::kPointTypes.size(); ++type) {
        const win::TableLayout& layout = win::layoutOf(win::kPointTypes[type]);
        EXPECT_EQ(heap::kPointRecords[type], layout.recordSize) << type;
        EXPECT_EQ(heap::kKeepOptions[type], layout.keepOption) << type;
    }
}

} // namespace
} // namespace korva::test
