#include "monitor/security/ssh.h"

#include "foundation/config/partitions.h"
#include "foundation/database/tables.h"
#include "foundation/memory/heap.h"
#include "foundation/serial/tio.h"
#include "monitor/security/host_keys.h"
#include "monitor/security/stored_table.h"
#include "os/network.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/support/board.h"
#include "tests/support/configuration.h"
#include "tests/support/console.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

constexpr char kRsaFile[] = "/ram/pkey_db/default_rsa";
constexpr char kDsaFile[] = "/ram/pkey_db/default_dsa";
constexpr char kTwoNetworkPorts[] = "table Q935_CFG size=296\nfield port u16\nrecord 35\nrecord 36\nrecord 37";

using RsaRecord = std::array<std::uint8_t, 500>;

/// The RAM disk is empty after a reset: the keys must come back from their tables as they were.
void expectKeysBackAfterLosingThem(const std::string& rsa, const std::string& dsa)
{
    std::filesystem::remove_all(hostPath("/ram/pkey_db"));
    restartConfiguration();
    EXPECT_EQ(korvaRecoverSSHKeyFile(kRestoreRsaKey), 0);
    EXPECT_EQ(korvaRecoverSSHKeyFile(kRestoreDsaKey), 0);
    EXPECT_EQ(fileContent(kRsaFile), rsa);
    EXPECT_EQ(fileContent(kDsaFile), dsa);
}

TEST(HostKeys, ComeBackFromTheirTablesOntoAnEmptyRamDisk)
{
    const Board board;
    loadConfiguration();
    const std::string rsa = std::string(998, 'r') + '\0';
    putFile(kRsaFile, rsa);
    putFile(kDsaFile, "dsa key");
    ASSERT_EQ(CheckifSSHKeyTableisAvailable(), 0);

    const auto records = tableRecords<RsaRecord>("SSH_RSAS");
    ASSERT_EQ(records.size(), 3U);
    EXPECT_THAT(std::span(records[0]).first(3), testing::ElementsAre(0x03, 0xE7, 'r'));
    EXPECT_EQ(tableContent("SSH_DSAS").size(), 9U);

    expectKeysBackAfterLosingThem(rsa, "dsa key");
    EXPECT_EQ(SyncSSHKeyTablewithActiveCCU(), 0);
    EXPECT_EQ(korvaRecoverSSHKeyFile(4), 4);
}

TEST(HostKeys, AFailureLeavesTheOtherCopyAlone)
{
    const Board board;
    loadConfiguration();
    EXPECT_EQ(korvaRecoverSSHKeyFile(kSaveDsaKey), -1);
    EXPECT_EQ(outputOf([] { korvaRecoverSSHKeyFile(kRestoreDsaKey); }), "SSH: Can't find SSH_KEYS Table in NVRAM\n");

    putFile(kDsaFile, "key");
    ASSERT_EQ(korvaRecoverSSHKeyFile(kSaveDsaKey), 0);
    putFile(kDsaFile, "key2");

    // The length field takes two of the table's five bytes.
    tableContent("SSH_DSAS")[1] = 4;
    EXPECT_EQ(outputOf([] { EXPECT_EQ(korvaRecoverSSHKeyFile(kRestoreDsaKey), -1); }),
              "SSH: Key file size is greater than table size\n");
    EXPECT_EQ(fileContent(kDsaFile), "key2");

    // The server, which has no ports here, is asked to start again, and the failure shows.
    EXPECT_NE(SyncSSHKeyTablewithActiveCCU(), 0);
    EXPECT_EQ(os::ipcom_sysvar_get_as_int("ipssh.port", -1), 922);
}

TEST(HostKeys, WithoutAConfigurationThereIsNoBackupAndOneLineSaysSo)
{
    const Board board;
    putFile(kRsaFile, "rsa key");
    putFile(kDsaFile, "dsa key");
    EXPECT_EQ(outputOf([] { EXPECT_EQ(CheckifSSHKeyTableisAvailable(), -1); }),
              "SSH: No configuration is loaded - the host keys are not backed up in NVRAM\n");
}

TEST(HostKeys, AKeyOfMoreBitsOutgrowsItsTablesAndStillComesBack)
{
    const Board board;
    loadConfiguration();
    putFile(kRsaFile, std::string(1700, 'o'));
    putFile(kDsaFile, "dsa");
    ASSERT_EQ(CheckifSSHKeyTableisAvailable(), 0);

    // About the sizes of PEM files of 4096 and 2048 bits.
    const std::string rsa(3200, 'n');
    putFile(kRsaFile, rsa);
    putFile(kDsaFile, "longer dsa");
    EXPECT_EQ(outputOf([] { EXPECT_EQ(CheckifSSHKeyTableisAvailable(), 0); }), "");
    const auto records = tableRecords<RsaRecord>("SSH_RSAS");
    ASSERT_EQ(records.size(), 7U);
    EXPECT_THAT(std::span(records[0]).first(3), testing::ElementsAre(0x0C, 0x80, 'n'));
    EXPECT_EQ(tableContent("SSH_DSAS").size(), 12U);

    expectKeysBackAfterLosingThem(rsa, "longer dsa");
}

TEST(Ssh, TheMenusAreServedOnlyOnAnActiveController)
{
    loadConfiguration(kTwoNetworkPorts);
    for (const auto& [state, port] : std::vector<std::pair<std::uint32_t, int>>{
             {kStateActive, 22}, {0, 0}, {kStateActive | kStateServiceMode, 0}, {kStateActive | kStateDisabled, 0}}) {
        systemState() = state;
        startSSH();
        EXPECT_EQ(os::ipcom_sysvar_get_as_int("ipssh.port", -1), 922);
        EXPECT_EQ(os::ipcom_sysvar_get_as_int("ipssh.port2", -1), port) << state;
    }
}

TEST(Ssh, ThereAreAsManyMenuSessionsAsNetworkPorts)
{
    loadConfiguration(kTwoNetworkPorts);
    int completed = 0;
    std::vector<int> results;
    const auto connect = [&](int terminal) {
        host::spawn("tClient", kTestPriority - 1, [&, terminal] {
            const auto done = [](void* count) { ++*static_cast<int*>(count); };
            results.push_back(korvaSSHStart(terminal, done, &completed, makeOnHeap<UserRecord>().release()));
        });
        os::taskDelay(1);
    };

    systemState() = kStateStandby;
    connect(10);
    systemState() = kStateActive;
    connect(11);
    connect(12);
    connect(13);
    EXPECT_THAT(results, testing::ElementsAre(-1, -1));
    EXPECT_EQ(completed, 2);

    const int session = tio_open("TEL1", 0);
    EXPECT_EQ(tioPtyFdGet(session), 11);
    tio_close(session);
    connect(14);
    EXPECT_THAT(results, testing::ElementsAre(-1, -1, 0));
    EXPECT_EQ(completed, 3);
}

} // namespace
} // namespace korva::test
