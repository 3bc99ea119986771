// An LZ4 frame as the module carries its images, expanded into a buffer of a size that the input chooses.
#include "installer/lz4_frame.h"
#include "tests/fuzz/harness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The buffer has no spare byte behind it, so that a write past its end is seen.
    std::vector<std::uint8_t> destination(data[0] * 256U + data[1]);
    const std::span frame(data + 2, size - 2);
    korva::fuzz::runInTask([&] {
        std::size_t capacity = destination.size();
        korva::LZ4_decompress_frame(frame.data(), destination.data(), frame.size(), &capacity);
        (void)korva::expandQuietly(frame, destination);
    });
    return 0;
}
