// A boot-flash package: a tar archive with a manifest, under an MD5 trailer, unpacked into /ram.
#include "installer/package_archive.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr char kPackage[] = "/tffs0/HSP_Primary/hsp.tar";
    korva::fuzz::putInput(kPackage, korva::fuzz::textOf(data, size));
    korva::fuzz::runInTask([&] {
        korva::listPackage(kPackage);
        korva::UnpackedPackage package;
        (void)korva::unpackPackage(kPackage, &package);
    });
    return 0;
}
