/*
 * Reads the attributes and the pairing flag from a firmware file's MD5 trailer through one open
 * file.
 */
#include "shell/commands/firmware/attributes.h"

#include "foundation/support/file.h"
#include "korva8360/md5_trailer.h"

namespace korva {

int J685_getMd5Flags(const char* path, std::uint32_t* attributes, std::uint32_t* pairing)
{
    const File file = File::forReading(path);
    if (!file) {
        os::printf("Cannot open the file '%s'\n", path);
        return -1;
    }
    if (MD5_getMD5Attributes(file.fd(), attributes) != 0 || MD5_getMd5Flags(file.fd(), pairing) != 0)
        return -1;
    // Every value other than kFlagPaired becomes kFlagSingle, so after a success callers have just
    // two cases to tell apart.
    if (*pairing != kFlagPaired)
        *pairing = kFlagSingle;
    return 0;
}

} // namespace korva
