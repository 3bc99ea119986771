#include "bench/measure.h"
#include "foundation/support/text.h"
#include "os/files.h"
#include "os/io.h"
#include "tests/support/board.h"

using namespace korva;

namespace {

void writeFile(const std::string& path)
{
    const int fd = os::open(path.c_str(), os::kWriteOnly | os::kCreate | os::kTruncate);
    if (fd < 0 || os::write(fd, "x", 1) != 1)
        os::panic("cannot write a file on /ram");
    os::close(fd);
}

/// The mean time to create a file of one byte, as a package's member is unpacked, and to remove it again, on a RAM
/// disk that holds that many files already.
double createAmong(int fileCount)
{
    const test::Board board;
    for (int i = 0; i < fileCount; ++i)
        writeFile(formatted("/ram/member%05d", i));

    return bench::nanosecondsPerCall([] {
        writeFile("/ram/NEW.BIN");
        if (os::unlink("/ram/new.bin") != os::kOk)
            os::panic("the new file is not found in other letter case");
    });
}

} // namespace

void bench::run()
{
    const double few = createAmong(100);
    report("a file created on /ram among 10,000", createAmong(10'000), "among 100", few, 2.0);
}
