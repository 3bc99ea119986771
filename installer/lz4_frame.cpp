#include "installer/lz4_frame.h"

#include "foundation/support/guards.h"
#include "os/io.h"

#include <lz4frame.h>

namespace korva {
namespace {

struct Expansion {
    std::size_t size = 0;
    const char* failure = nullptr;
    const char* cause = nullptr;
};

Expansion expand(const void* source, std::size_t sourceSize, void* destination, std::size_t capacity)
{
    LZ4F_dctx* context = nullptr;
    const Finally release([&] { LZ4F_freeDecompressionContext(context); });
    if (const auto result = LZ4F_createDecompressionContext(&context, LZ4F_VERSION); LZ4F_isError(result))
        return {0, "LZ4F_dctx creation error", LZ4F_getErrorName(result)};

    constexpr const char* kFailed = "Decompression error";
    std::size_t produced = capacity;
    const std::size_t stillExpected = LZ4F_decompress(context, destination, &produced, source, &sourceSize, nullptr);
    if (LZ4F_isError(stillExpected))
        return {0, kFailed, LZ4F_getErrorName(stillExpected)};
    if (stillExpected != 0)
        return {0, kFailed, produced == capacity ? "the content does not fit" : "the frame is incomplete"};
    return {produced};
}

} // namespace

std::size_t LZ4_decompress_frame(const void* source, void* destination, std::size_t sourceSize, std::size_t* capacity)
{
    const Expansion expansion = expand(source, sourceSize, destination, *capacity);
    if (expansion.failure)
        os::printf("%s: %s\n", expansion.failure, expansion.cause);
    *capacity = expansion.size;
    return expansion.size;
}

std::span<const std::uint8_t> expandQuietly(std::span<const std::uint8_t> frame, std::span<std::uint8_t> destination)
{
    return destination.first(expand(frame.data(), frame.size(), destination.data(), destination.size()).size);
}

} // namespace korva
