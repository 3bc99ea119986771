// A configuration file of S-records, loaded into configuration memory over a small configuration.
#include "monitor/configuration/config_image.h"
#include "tests/fuzz/harness.h"
#include "tests/support/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr char kRecords[] = "/ram/device.shx";
    korva::fuzz::putInput(kRecords, korva::fuzz::textOf(data, size));
    korva::fuzz::runInTask([&] {
        // Loaded again for each input, so that the records do not land on the previous input's.
        korva::test::loadConfiguration("table OLD\nfield text text[4]\nrecord \"old\"");
        int endLineSeen = 0;
        // The file is loaded twice: with a command string and an end-line flag, then with null for
        // both.
        korva::J685_srecFileLoad(kRecords, "d 50010000 50010004", &endLineSeen, 1);
        korva::J685_srecFileLoad(kRecords, nullptr, nullptr, 0);
    });
    return 0;
}
