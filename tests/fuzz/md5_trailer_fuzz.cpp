// A firmware file's MD5 trailer, read from a file and checked in memory.
#include "korva8360/md5_trailer.h"
#include "os/files.h"
#include "tests/fuzz/harness.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr char kImage[] = "/ram/appl.out";
    korva::fuzz::putInput(kImage, korva::fuzz::textOf(data, size));
    korva::fuzz::runInTask([&] {
        // The file check and the check in memory get the same bytes. No result is compared, so an
        // input fails by a crash or by a deadlock.
        korva::md5Verify_Any(kImage);
        (void)korva::imageVerifies({data, size}, korva::kApplicationFileType);

        const int fd = os::open(kImage, os::kReadOnly);
        std::uint32_t flags = 0;
        std::array<char, korva::kDigestTextSize> digest{};
        // Both readers get the same descriptor, one after the other.
        korva::MD5_getMd5Flags(fd, &flags);
        korva::MD5_getMD5Digest(fd, digest.data());
        os::close(fd);
    });
    return 0;
}
