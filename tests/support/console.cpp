/*
 * Records what is written to the console in one string, which tests take and empty.
 */
#include "tests/support/console.h"

#include "platform/host/io/device.h"

#include <utility>

namespace korva::test {
namespace {

std::string output;

struct RecordingConsole : host::Stream {
    int write(std::span<const std::uint8_t> data) override
    {
        output.append(data.begin(), data.end());
        // Reports the full length, so the writer sees no partial write.
        return static_cast<int>(data.size());
    }
};

} // namespace

std::string takeConsoleOutput()
{
    return std::exchange(output, {});
}

void captureConsole()
{
    host::setConsole(host::addDescriptor(std::make_shared<RecordingConsole>()));
}

} // namespace korva::test
