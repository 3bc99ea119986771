/// `korva-board init`.
#pragma once

#include <filesystem>
#include <string>

namespace host {

struct FactoryOrder {
    std::filesystem::path directory; ///< Must not exist yet, or be empty.
    std::string bspRevision = "1.6/2";
    bool withoutCard = false;
};

/// Makes a controller as it leaves the factory, with old firmware. Throws `std::runtime_error`.
void makeBoard(const FactoryOrder& order);

} // namespace host
