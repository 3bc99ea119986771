/*
 * Saves the loaded configuration as a string, writes altered copies to a file and checks which
 * result code each alteration gives. It does so for the short header of 294 bytes and the
 * partitioned one of 1366.
 */
#include "foundation/config/config_memory.h"
#include "foundation/config/loading.h"
#include "foundation/config/startup.h"
#include "tests/foundation/database_fixture.h"
#include "tests/support/board.h"

using namespace korva;

namespace {

constexpr char kPath[] = "/ram/config.bin";

TEST(BackupCheck, SaysHowAFileDiffersFromMemory)
{
    const test::Board board;
    EXPECT_EQ(cfg_TestConfigBackupFile(nullptr), 0x101);

    for (const auto& [description, headerSize] : {std::pair{"", 294}, {"partitions 2", 1366}}) {
        test::loadConfiguration(description);
        const std::string saved(fromAddress<char>(kConfigBase), cfg_GetConfigSize());
        const auto resultFor = [](const std::string& content) {
            test::putFile(kPath, content);
            return cfg_TestConfigBackupFile(kPath);
        };
        EXPECT_EQ(resultFor(saved), 0);
        EXPECT_EQ(resultFor(saved.substr(0, headerSize - 1)), 4);
        // Offsets near the header's end have codes of their own, while bytes 96 and 103 share one.
        // Each change starts from the saved copy, so one flipped bit is the sole difference.
        for (const auto& [offset, result] :
             {std::pair{headerSize - 8, 0x200}, {headerSize - 12, 0x400}, {96, 0x800}, {103, 0x800}}) {
            std::string changed = saved;
            changed[offset] ^= 1;
            EXPECT_EQ(resultFor(changed), result) << offset;
        }
        // Here memory changes and the file does not. It comes last because the damage stays until
        // the next load.
        baseHeader().dbase_anchor->record_size = 1;
        EXPECT_EQ(resultFor(saved), 0x1000);
    }
}

} // namespace
