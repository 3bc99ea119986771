// The recovery journal that a start-up finds on /user, finished over volumes that hold firmware and customer files.
#include "installer/journal.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/fuzz/harness.h"
#include "tests/support/firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korva::fuzz::putInput("/tffs0/device.shx", "records");
    korva::fuzz::putInput(korva::korvaChangeLogFileName, korva::fuzz::textOf(data, size));
    korva::fuzz::runInTask([&] {
        korva::test::putBank("/tffs0/primary", "current");
        korva::test::putBank("/tffs0/secondary", "previous");
        // A reboot step ends the run as a reboot ends the controller's.
        host::onReboot(korva::fuzz::endInput);
        korva::korvaPowerFailRecovery();
    });
    return 0;
}
