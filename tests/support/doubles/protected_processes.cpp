#include "foundation/upcalls.h"

#include <string_view>

// In the tests of the lower layers, ROOT is the one protected process.
int korva::J685_Is_Protected(const char* name)
{
    return std::string_view(name).ends_with("ROOT");
}
