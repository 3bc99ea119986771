#include "foundation/executive/names.h"
#include "foundation/upcalls.h"

#include <algorithm>
#include <string_view>

namespace korva {
namespace {

constexpr std::string_view J685_Protect[] = {
    "KIPR", "V2KL", "IDLE", "LGIN", "WDOG", "MON ", "MOUT", "ROOT", "Q944", "Q971", "Q846", "Q858", "q935",      "Q983",
    "R983", "Q812", "DBMR", "Q869", "Q871", "TZDS", "Q823", "QM23", "BTF0", "BTF1", "SWDT", "WDTM", "Q962-P-00",
};

} // namespace

int J685_Is_Protected(const char* name)
{
    // A process keeps the name it was given, and a load may change the kind of configuration under it.
    return std::ranges::find(J685_Protect, withoutPartitionPrefix(name)) != std::end(J685_Protect);
}

} // namespace korva
