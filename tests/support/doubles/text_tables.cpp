#include "tests/support/doubles/text_tables.h"

#include "foundation/upcalls.h"

#include <map>
#include <utility>

namespace {
std::map<std::string, std::string> texts;
}

void korva::test::embedText(const std::string& name, std::string text)
{
    texts[name] = std::move(text);
}

int korva::korvaTextTableInfoGet(const char* name, const std::uint8_t** start, std::uint32_t* size)
{
    const auto found = texts.find(name);
    if (found == texts.end())
        return -1;
    *start = reinterpret_cast<const std::uint8_t*>(found->second.data());
    *size = found->second.size();
    return 0;
}
