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
    EXPECT_EQ(heap::kPasswordLine, kUserNameLength + kBareLineLength);
    EXPECT_EQ(heap::kChangeLogEntry, kUserNameLength + std::string_view(":Created\n").size());

    EXPECT_EQ(heap::kLoginEntry, sizeof(vr_login_entry));
    EXPECT_EQ(heap::kUserEventEntry, sizeof(UserEventRecord));
    EXPECT_EQ(heap::kLoggerEntry, sizeof(vr_logger_entry));
    EXPECT_EQ(heap::kSoeEntry, sizeof(vr_soe_entry));
    EXPECT_EQ(heap::kCosEntry, sizeof(vr_cos_entry));
    EXPECT_EQ(sizeof(menus::BufferSizes), 10U);
    EXPECT_EQ(menus::BufferSizes::kSoeInNvram, 0x01);
    EXPECT_EQ(menus::BufferSizes::kCosInNvram, 0x02);
    EXPECT_EQ(menus::BufferSizes::kLoggerInNvram, 0x04);

    EXPECT_EQ(heap::kPortRecord, sizeof(menus::vr_port_record));
    EXPECT_EQ(heap::kPortEnabled, offsetof(menus::vr_port_record, enabled));
    EXPECT_EQ(heap::kPortSoe, offsetof(menus::vr_port_record, soeEntries));
    EXPECT_EQ(heap::kPortCos, offsetof(menus::vr_port_record, cosEntries));

    EXPECT_EQ(sizeof(win_cfg_record), 10U);
    EXPECT_EQ(offsetof(win_cfg_record, options), 6U);
    EXPECT_EQ(sizeof(win_dca_record), 64U);
    ASSERT_EQ(win::kPointTypes.size(), heap::kPointRecords.size());
    for (std::size_t type = 0; type < win::kPointTypes.size(); ++type) {
        const win::TableLayout& layout = win::layoutOf(win::kPointTypes[type]);
        EXPECT_EQ(heap::kPointRecords[type], layout.recordSize) << type;
        EXPECT_EQ(heap::kKeepOptions[type], layout.keepOption) << type;
    }
}

} // namespace
} // namespace korva::test
