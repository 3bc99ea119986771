/// Numbered access to the configuration headers, the partition list and the kernel directory, so that one id serves
/// every partition and both kinds of configuration.
#pragma once

#include <cstdint>

namespace korva {

/// An id whose name ends in `Address` gives the address of the word, the others its value. Words of a header are
/// big-endian; those of the partition list are plain.
enum SystemPointer : int {
    kSysNvramFree = 0,
    kSysTableRoot = 2,
    kSysErrorLog = 4,
    kSysGlobalNvramFree = 5,
    kSysGlobalTableRoot = 7,
    kSysStateAddress = 9,   ///< `s_sysptr` writes the word itself.
    kSysNodeIdAddress = 10, ///< `s_sysptr` writes the word itself.
    kSysNodeCountAddress = 11,
    kSysWinBlocks = 12,       ///< Kept for each partition.
    kSysPartitionHeader = 13, ///< Plus the partition number.
    kSysDirectoryLock = 24,
    kSysProcessDirectory = 25,
    kSysExchangeDirectory = 26,
    kSysPartitionTableRoot = 27, ///< Plus the partition number.
    kSysGlobalMemoryBase = 36,
    kSysGlobalNvramSizeAddress = 38,
    kSysNvramBase = 40,
    kSysPartitionNvramFree = 41, ///< Plus the partition number.
    kSysNvramSizeAddress = 57,
    kSysConfigVersionAddress = 84,
    kSysStaticCrcAddress = 85,
    kSysCreateDateAddress = 90,
    kSysCreateTimeAddress = 91,
    kSysTrailer = 92,
    kSysTrailerAlias = 93, ///< For `s_sysptr` only.
};

/// Both return 0, or -1 after an error line and a pause of 2000 ticks for an id that is not supported. What
/// belongs to a missing header reads as 0 and cannot be written; 0 for the trailer or the global size comes with -1.
int g_sysptr(int id, std::uint32_t* answer);
int s_sysptr(int id, std::uint32_t value);

/// The answer of `g_sysptr`, or 0 when there is none.
inline std::uint32_t systemPointer(int id)
{
    std::uint32_t answer = 0;
    g_sysptr(id, &answer);
    return answer;
}

/// Sets that bit of the system state word. False when the word cannot be reached.
[[nodiscard]] bool switchToServiceMode();

/// Copies, and returns 0.
int memcpy_chk(void* destination, const void* source, std::uint32_t length);

} // namespace korva
