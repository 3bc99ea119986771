// A command line typed into a Read Only maintenance session, which lives as long as the process.
#include "tests/fuzz/harness.h"
#include "tests/support/configuration.h"
#include "tests/support/shell.h"

#include <algorithm>

namespace {

/// Never destroyed: at the exit, the shell's own state is gone before it.
korva::test::ShellSession& session()
{
    static korva::test::ShellSession* open = nullptr;
    if (!open) {
        korva::test::loadConfiguration();
        korva::test::startShell();
    }
    if (!open || open->ended()) {
        delete open;
        open = new korva::test::ShellSession(korva::AccessLevel::readOnly);
    }
    return *open;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One line, as the terminal delivers it.
    constexpr std::size_t kLongestLine = 512;
    std::string line(korva::fuzz::textOf(data, std::min(size, kLongestLine)));
    std::ranges::replace_if(
        line, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    korva::fuzz::runInTask([&] { session().run(line); });
    return 0;
}
