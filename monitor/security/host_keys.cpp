#include "monitor/security/host_keys.h"

#include "foundation/config/startup.h"
#include "foundation/support/big_endian.h"
#include "foundation/support/file.h"
#include "monitor/security/secrets.h"
#include "monitor/security/ssh.h"
#include "monitor/security/stored_table.h"
#include "os/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <string>

namespace korva {
namespace {

constexpr char kKeyDirectory[] = "/ram/pkey_db";

struct HostKey {
    const char* table;
    const char* path;
    std::size_t recordSize; ///< 0 for one record that holds it all.
};
constexpr HostKey kRsaKey{kRsaKeyTable, "/ram/pkey_db/default_rsa", 500};
constexpr HostKey kDsaKey{kDsaKeyTable, "/ram/pkey_db/default_dsa", 0};

/// A table holds this, then the key file.
using KeyLength = be16;

/// Nothing when the table is too small for the length that it states.
std::optional<std::string_view> storedKey(const HostKey& key)
{
    const auto content = tableContent(key.table);
    if (content.size() < sizeof(KeyLength))
        return std::nullopt;
    const std::size_t length = *reinterpret_cast<const KeyLength*>(content.data());
    if (length > content.size() - sizeof(KeyLength))
        return std::nullopt;
    return std::string_view(content.data() + sizeof(KeyLength), length);
}

std::optional<std::string> keyFile(const HostKey& key)
{
    return readSecretFile(key.path, std::numeric_limits<KeyLength::value_type>::max());
}

bool isSSHKeyMatch(const HostKey& key)
{
    const auto stored = storedKey(key);
    return stored && keyFile(key) == *stored;
}

int SSH_File_Restore(const HostKey& key)
{
    if (!tableExists(key.table)) {
        os::puts("SSH: Can't find SSH_KEYS Table in NVRAM");
        return -1;
    }
    const auto stored = storedKey(key);
    if (!stored) {
        os::puts("SSH: Key file size is greater than table size");
        return -1;
    }

    // The RAM disk starts empty. Should this fail, so does the write.
    os::mkdir(kKeyDirectory);
    if (replaceFile(key.path, bytesOf(*stored)))
        return 0;
    if (os::errnoGet() == ENOSPC)
        os::printf("SSH: wrote %zu bytes to SSH_KEYS RSA file Fail\n", stored->size());
    else
        os::puts("SSH: SSH_KEYS RSA FILE Open error!");
    return -1;
}

int storeKey(const HostKey& key, std::string_view content)
{
    const db_status status = storeTable(key.table, key.recordSize != 0 ? key.recordSize : content.size(), content);
    if (status == DB_OK)
        return 0;
    os::printf("SSH: Create SSH Host Keys Backup table in NVRAM fail. Status = %d\n", status);
    return -1;
}

int overwriteTable(const HostKey& key, std::string_view content)
{
    const auto table = tableContent(key.table);
    if (table.empty()) {
        os::printf("SSH: Get the host key file backup table in NVRAM fail. Status=%d\n", kNoContent);
        return -1;
    }
    // A key of more bits than the one that the table was made for gets a table of its size, or the old key would
    // come back with the next loss of the file.
    if (table.size() < content.size())
        return storeKey(key, content);
    std::ranges::copy(content, table.begin());
    return 0;
}

int saveKey(const HostKey& key)
{
    if (isSSHKeyMatch(key))
        return 0;
    const auto file = keyFile(key);
    if (!file)
        return -1;

    const KeyLength length = static_cast<std::uint16_t>(file->size());
    const std::string content = std::string(length.data(), length.data() + sizeof length) + *file;
    return tableExists(key.table) ? overwriteTable(key, content) : storeKey(key, content);
}

} // namespace

int korvaRecoverSSHKeyFile(int action)
{
    switch (action) {
    case kRestoreRsaKey:
        return SSH_File_Restore(kRsaKey);
    case kRestoreDsaKey:
        return SSH_File_Restore(kDsaKey);
    case kSaveRsaKey:
        return saveKey(kRsaKey);
    case kSaveDsaKey:
        return saveKey(kDsaKey);
    default:
        return action;
    }
}

int CheckifSSHKeyTableisAvailable()
{
    // Configuration memory is blank after a factory default, and holds no table until a configuration is loaded.
    if (!cfg_TestUserflag()) {
        os::puts("SSH: No configuration is loaded - the host keys are not backed up in NVRAM");
        return -1;
    }
    saveKey(kRsaKey);
    return saveKey(kDsaKey);
}

int SyncSSHKeyTablewithActiveCCU()
{
    bool stopped = false;
    bool failed = false;
    for (const HostKey& key : {kRsaKey, kDsaKey}) {
        if (isSSHKeyMatch(key))
            continue;
        stopSSH();
        stopped = true;
        failed |= SSH_File_Restore(key) != 0;
    }

    // A file that could not be restored is as it was, and the old key is better than no server.
    const int restart = stopped ? startSSH() : 0;
    return restart == 0 && failed ? -1 : restart;
}

} // namespace korva
