/// What the trailer of a firmware file says about the company that the file needs.
#pragma once

#include <cstdint>

namespace korva {

// The file system on /tffs0 that an application can live on.
constexpr std::uint32_t kFileSystemAttribute = 0xF0;
constexpr std::uint32_t kNeedsDos = 0x00;
constexpr std::uint32_t kRunsOnHrfs = 0x10;

/// `pairing` becomes `kFlagPaired` or `kFlagSingle`. The data is not checked. Returns 0, or -1 after an error line.
int J685_getMd5Flags(const char* path, std::uint32_t* attributes, std::uint32_t* pairing);

} // namespace korva
