#include "platform/host/serial/expansion_card.h"

#include "os/serial.h"
#include "platform/host/board/settings.h"
#include "platform/host/serial/terminal.h"
#include "platform/host/serial/wiring.h"
#include "platform/host/storage/power.h"

#include <fstream>

namespace host {
namespace {

constexpr FpgaVersion kFactoryVersion = {2, 1};
constexpr std::uint32_t kImageCapacity = 16 * 1024 * 1024;

// The card's error codes.
constexpr int kBadImageSize = 1;
constexpr int kWriteFailed = 2;

FpgaVersion running = kFactoryVersion;

int program(const os::FpgaImage& image)
{
    if (image.size == 0 || image.size > kImageCapacity)
        return kBadImageSize;
    bool stored = true;
    changeBytes(image.size, [&](std::size_t length) {
        if (boardDirectory().empty())
            return;
        std::ofstream file(boardDirectory() / kFpgaImageFile, std::ios::binary);
        stored =
            file.write(reinterpret_cast<const char*>(image.data), static_cast<std::streamsize>(length)).flush().good();
    });
    return stored ? os::kOk : kWriteFailed;
}

} // namespace

void loadExpansionFpga()
{
    std::ifstream file(boardDirectory() / kFpgaImageFile, std::ios::binary);
    running = fpgaVersionIn(std::string{std::istreambuf_iterator<char>(file), {}}).value_or(kFactoryVersion);
}

void setExpansionFpga(FpgaVersion version)
{
    running = version;
}

std::optional<int> expansionCardRequest(int request, std::intptr_t argument)
{
    if (request == os::kSioBoardInfoGet)
        return answer(argument, os::BoardInfo{{}, running.major, running.minor, {}, "PMC serial expansion card"});
    if (request == os::kSioFpgaProgram)
        return argument != 0 ? program(*reinterpret_cast<const os::FpgaImage*>(argument)) : fail(EINVAL);
    return std::nullopt;
}

} // namespace host
