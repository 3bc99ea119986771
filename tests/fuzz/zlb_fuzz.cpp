// A ".ZLB" file, expanded by the decompression service.
#include "foundation/executive/process.h"
#include "monitor/transfer/decompression.h"
#include "monitor/transfer/unzip.h"
#include "tests/fuzz/harness.h"
#include "tests/support/configuration.h"

namespace {

// Has to be called from a kernel task, since it spawns a process and pauses.
void startDecompressionService()
{
    // The service outlives the input that started it, so a second start would put another one
    // beside it.
    static bool started = false;
    if (std::exchange(started, true))
        return;
    korva::test::loadConfiguration();
    korva::p2vLibInit();
    korva::SpawnAndActivate(&korva::Q983_Proc);
    // Gives the new process time to run before the first file is handed over.
    korva::pause_p(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr char kCompressed[] = "/user/IMAGE.ZLB";
    korva::fuzz::putInput(kCompressed, korva::fuzz::textOf(data, size));
    korva::fuzz::runInTask([&] {
        startDecompressionService();
        (void)korva::J685_UnZip(kCompressed, false, nullptr);
    });
    return 0;
}
