// The embedded manifest, carried out over the images of a small release.
#include "installer/manifest.h"
#include "tests/fuzz/harness.h"
#include "tests/installer/payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korva::fuzz::runInTask([&] {
        korva::test::carryRelease();
        korva::test::setTable("Manifest", korva::fuzz::textOf(data, size));
        (void)korva::runManifest(0);
    });
    return 0;
}
