// A binary image of configuration memory: restored as a backup, and loaded as a configuration.
#include "monitor/configuration/config_backup.h"
#include "monitor/configuration/config_image.h"
#include "tests/fuzz/harness.h"
#include "tests/support/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr char kImage[] = "/ram/config.bin";
    korva::fuzz::putInput(kImage, korva::fuzz::textOf(data, size));
    korva::fuzz::runInTask([&] {
        // The old table is loaded again for every input, so that neither the restore nor the
        // install starts from what the previous input left in configuration memory.
        korva::test::loadConfiguration("table OLD\nfield text text[4]\nrecord \"old\"");
        korva::J685_Restore_Configuration_BackupFile(kImage);

        const auto image = korva::readBinaryImage(kImage);
        // Only an image that was read and found loadable is installed, while the restore above
        // gets the file whatever it holds.
        if (image && korva::isLoadable(*image)) {
            korva::installImage(*image);
            korva::J685_PostProcessConfig(0);
        }
    });
    return 0;
}
