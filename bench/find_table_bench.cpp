#include "bench/measure.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "tests/support/configuration.h"

#include <algorithm>
#include <random>

using namespace korva;

namespace {

/// The mean over all tables of a balanced tree, asked for in no particular order.
double lookUp(int tableCount)
{
    std::vector<make_config::Table> tables;
    std::vector<std::string> names;
    for (int i = 0; i < tableCount; ++i) {
        names.push_back(formatted("%c%07d", i % 2 == 0 ? 'A' : 'Z', i));
        tables.push_back({names.back()});
    }
    test::loadConfiguration("", tables);
    std::ranges::shuffle(names, std::mt19937(1));

    std::size_t next = 0;
    return bench::nanosecondsPerCall([&] {
        TID* tid = nullptr;
        if (find_table(names[next++ % names.size()].c_str(), &tid) != DB_OK)
            os::panic("a table is missing");
    });
}

} // namespace

void bench::run()
{
    const double few = lookUp(100);
    report("find_table among 10,000 tables", lookUp(10'000), "among 100", few, 4.0);
}
