#include "tests/support/doubles/logger.h"

#include "foundation/support/text.h"
#include "foundation/upcalls.h"

#include <utility>

namespace {
std::vector<std::string> lines;
}

std::vector<std::string> korva::test::takeLoggedLines()
{
    return std::exchange(lines, {});
}

int korva::velmoris_logger(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    lines.push_back(vformatted(format, arguments));
    va_end(arguments);
    return 0;
}
