#include "foundation/config/config_memory.h"
#include "foundation/config/loading.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "monitor/configuration/config_backup.h"
#include "monitor/configuration/config_image.h"
#include "monitor/security/stored_table.h"
#include "tests/support/board.h"
#include "tests/support/configuration.h"
#include "tests/support/console.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using testing::HasSubstr;

constexpr char kRecords[] = "/ram/device.shx";
constexpr char kBackup[] = "/tffs0/config.bin";
constexpr char kEndLine[] = "d 50010000 50010004";
constexpr char kOld[] = "table OLD\nfield text text[4]\nrecord \"old\"";
constexpr char kNew[] = "table NEW\nfield text text[4]\nrecord \"new\"\ntable LARGE size=1000\nrecords 20";

std::string memory(std::uint32_t address = kConfigBase, std::size_t length = 0x8000)
{
    return {fromAddress<const char>(address), length};
}

class ConfigFiles : public testing::Test {
protected:
    ConfigFiles() { loadConfiguration(kOld); }

    static int load(const std::string& text, int skipPostProcessing)
    {
        putFile(kRecords, text);
        return J685_srecFileLoad(kRecords, nullptr, nullptr, skipPostProcessing);
    }

private:
    Board board_;
};

TEST_F(ConfigFiles, RecordsLoadInEitherCaseAndWithAnyLineEnd)
{
    EXPECT_EQ(load("S9030000FC\n\n", 1), 0);
    EXPECT_TRUE(tableExists("OLD"));

    EXPECT_EQ(load("s30750010000abcd2f\r\n\r\nS9030000FC\rS30650FFFFFE416C", 1), 0);
    EXPECT_EQ(memory(kConfigBase, 3), std::string("\xAB\xCD\0", 3));
    EXPECT_EQ(memory(0x50FFFFFE, 1), "A");
}

TEST_F(ConfigFiles, AConfigurationReplacesTheOldOneWithProgressShown)
{
    takeConsoleOutput();
    ASSERT_EQ(load(make_config::toSRecords(configurationImage(kNew)), 0), 0);
    EXPECT_THAT(takeConsoleOutput(),
                testing::ContainsRegex("^Processed:[ 0-9]{2}\\.[0-9]{2}%\r.*Processed:100%  \nFound non-"));
    EXPECT_STREQ(tableContent("NEW").data(), "new");
    EXPECT_FALSE(tableExists("OLD"));
}

TEST_F(ConfigFiles, TheEndLineEndsAQuietLoad)
{
    int seen = 0;
    putFile(kRecords, "S30750010000ABCD2F\n" + std::string(kEndLine) + "\nnot a record\n");
    EXPECT_EQ(outputOf([&] { EXPECT_EQ(J685_srecFileLoad(kRecords, kEndLine, &seen, 1), 0); }), "");
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(memory(kConfigBase, 2), "\xAB\xCD");
}

TEST_F(ConfigFiles, ABadLineChangesNothing)
{
    const std::string before = memory();
    const std::pair<std::string, const char*> cases[] = {
        {"S30750010000ABCD2E", ""},  // checksum
        {"S30850010000ABCD2E", ""},  // count
        {"S30450010000", ""},        // no room for an address
        {"S30750010000ABCG2F", ""},  // digit
        {"S30750010000-1CDDB", ""},  // sign
        {"S30750010000ABCD2F0", ""}, // half a byte
        {"S1050000ABCD82", ""},      // type
        {kEndLine, ""},
        {"S3" + std::string(253, '0'), ""},
        {"S3065000FFFF416A", "Invalid S-Record address: 0x5000ffff\n"},
        {"S30650FFFFFF416B", "Invalid S-Record address: 0x50ffffff\n"},
        {"S307FFFFFFFF41417A", "Invalid S-Record address: 0xffffffff\n"},
    };
    for (const auto& [line, message] : cases) {
        EXPECT_EQ(load("S30750010000ABCD2F\n" + line + "\n", 1), -1) << line;
        EXPECT_THAT(takeConsoleOutput(), HasSubstr(message + std::string("\nProcessing error occured")));
        EXPECT_TRUE(memory() == before) << line;
    }
}

TEST_F(ConfigFiles, SoundRecordsThatAreNoWholeConfigurationChangeNothing)
{
    const std::string before = memory();
    const std::string records = make_config::toSRecords(configurationImage(kNew));
    for (const std::string& text : {records.substr(0, records.find('\n', records.size() / 2)),
                                    std::string("S30750010000ABCD2F"), std::string()}) {
        EXPECT_EQ(load(text, 0), -1);
        EXPECT_TRUE(memory() == before);
    }
}

TEST_F(ConfigFiles, ABackupComesBackWithoutTheTablesOfTheHeap)
{
    for (const std::string partitions : {"", "partitions 3\npartition all\n"}) {
        loadConfiguration(partitions + kOld);
        ASSERT_EQ(storeTable("RUNTIME", 4, "data"), DB_OK);
        ASSERT_EQ(J685_Create_Configuration_BackupFile(nullptr), kSuccess);
        EXPECT_TRUE(fileContent(kBackup) == memory(kConfigBase, baseHeader().nvram_free - kConfigBase));

        loadConfiguration(kNew);
        ASSERT_EQ(J685_Restore_Configuration_BackupFile(kBackup), kSuccess) << takeConsoleOutput();
        EXPECT_THAT(takeConsoleOutput(), HasSubstr(" - Verification Complete.\n"));
        EXPECT_STREQ(tableContent("OLD").data(), "old");
        EXPECT_FALSE(tableExists("NEW"));
        EXPECT_FALSE(tableExists("RUNTIME"));
        EXPECT_EQ(storeTable("RUNTIME", 4, "data"), DB_OK);
    }
}

TEST_F(ConfigFiles, ADefaultConfigurationHasNoTablesToVerify)
{
    cfg_CreateDefaultConfiguration();
    ASSERT_EQ(J685_Create_Configuration_BackupFile("/ram/default.bin"), kSuccess);
    loadConfiguration(kOld);
    EXPECT_EQ(J685_Restore_Configuration_BackupFile("/ram/default.bin"), kSuccess);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("This is a default configuration."));
    EXPECT_FALSE(tableExists("OLD"));
}

TEST_F(ConfigFiles, OnlyTheBuiltInDefaultIsRestoredWithoutCleaning)
{
    // Several partitions, whose tables link into the heap, under the default's name and without global tables.
    loadConfiguration("partitions 2\npartition all\n" + std::string(kOld));
    ASSERT_EQ(storeTable("RUNTIME", 4, "data"), DB_OK);
    ASSERT_EQ(J685_Create_Configuration_BackupFile(nullptr), kSuccess);
    std::string image = fileContent(kBackup).value();
    auto& header = *reinterpret_cast<multinode_nvhead*>(image.data());
    setText(header.start.cfg_name, NVRAMDefaultedStr);
    header.start.dbase_anchor = nullptr;
    renewHeaderCrc(header);
    putFile(kBackup, image);

    loadConfiguration(kNew);
    const std::string before = memory();
    EXPECT_NE(J685_Restore_Configuration_BackupFile(nullptr), kSuccess);
    EXPECT_TRUE(memory() == before);
}

TEST_F(ConfigFiles, AFileThatDoesNotVerifyIsNotRestored)
{
    ASSERT_EQ(J685_Create_Configuration_BackupFile(nullptr), kSuccess);
    const std::string good = fileContent(kBackup).value();
    TID* table = nullptr;
    find_table("OLD", &table);
    const auto withLink = [&](Ptr32<TID> TID::*link, std::uint32_t address) {
        std::string image = good;
        reinterpret_cast<TID*>(&image[toAddress(table) - kConfigBase])->*link = Ptr32<TID>::at(address);
        return image;
    };
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a valid configuration"},
        {"root:x:0:0\n", "not a valid configuration"},
        {good.substr(0, good.size() - 1), "not a valid configuration"},
        {good + std::string(0xFF0000, '\0'), "An error must have occurred"},
        {withLink(&TID::lesser_node, 0x1000), "ERROR: 'Lesser' Node pointer is invalid: $00001000"},
        {withLink(&TID::greater_node, toAddress(table)), "ERROR: 'Greater' Node pointer is invalid"},
        {withLink(&TID::parent_node, 0x50010004), "is invalid:$50010004"},
    };

    loadConfiguration(kNew);
    const std::string before = memory();
    for (const auto& [image, message] : cases) {
        putFile(kBackup, image);
        EXPECT_EQ(J685_Restore_Configuration_BackupFile(nullptr), kCommandError) << message;
        EXPECT_THAT(takeConsoleOutput(), HasSubstr(message));
        EXPECT_TRUE(memory() == before) << message;
    }
}

TEST_F(ConfigFiles, BackupsStayInTheCustomersPlaceAndAFailedOneKeepsTheLast)
{
    for (const char* path : {"/user/x", "/ram/../user/x", "/tffs0/../user/x", "/tffs0x/y", "x"}) {
        EXPECT_EQ(J685_Create_Configuration_BackupFile(path), kCommandError);
        EXPECT_THAT(takeConsoleOutput(), HasSubstr("Must specify a path of either '/tffs0/config.bin' or '/ram/'"))
            << path;
    }

    putFile(kBackup, "the last backup");
    host::overrideSetting("tffs0.capacity", "100");
    EXPECT_EQ(J685_Create_Configuration_BackupFile(nullptr), kCommandError);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("ERROR: Error writing to file '/tffs0/config.bin'"));
    EXPECT_THAT(filesBelow("/tffs0"), testing::ElementsAre(testing::Pair("config.bin", "the last backup")));
}

} // namespace
} // namespace korva::test
