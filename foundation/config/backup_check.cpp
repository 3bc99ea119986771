#include "foundation/config/config_memory.h"
#include "foundation/config/loading.h"
#include "foundation/config/partitions.h"
#include "foundation/config/startup.h"
#include "foundation/database/checksums.h"
#include "foundation/support/file.h"
#include "foundation/upcalls.h"

namespace korva {

namespace {

template <typename Header>
int readHeader(const char* path, Header& header)
{
    if (!fileExists(path))
        return kBackupMissing;
    const File file = File::forReading(path);
    if (!file)
        return kBackupUnreadable;
    return file.readExactly(recordBytes(header)) ? 0 : kBackupTooShort;
}

template <typename Header>
int compareWithMemory(const char* path)
{
    Header saved{};
    const int fileCode = readHeader(path, saved);
    if (!cfg_TestUserflag())
        return fileCode + kNoConfigurationLoaded;
    if (!J581_VerifyDatabase())
        return fileCode + kLoadedTablesInvalid;
    if (fileCode != 0)
        return fileCode;

    const Header& loaded = *fromAddress<Header>(kConfigBase);
    if (saved.end.static_crc != loaded.end.static_crc)
        return kBackupCrcDiffers;
    if (saved.end.config_version != loaded.end.config_version)
        return kBackupVersionDiffers;
    if (saved.start.create_date != loaded.start.create_date || saved.start.create_time != loaded.start.create_time)
        return kBackupDateDiffers;
    return 0;
}

} // namespace

int cfg_TestConfigBackupFile(const char* path)
{
    char defaultPath[1024];
    if (!path)
        path = aeGetDir(defaultPath, "config.bin");
    return cfg_IsSingleNode ? compareWithMemory<nvhead>(path) : compareWithMemory<multinode_nvhead>(path);
}

} // namespace korva
