/// The typed fields of a table's records.
#pragma once

#include "tools/config/configuration.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace make_config {

struct FieldType;

struct Field {
    std::string name;
    const FieldType* type;
    std::size_t count;
    std::size_t offset;

    /// `type` is as written: "u16", "text[8]".
    static Field make(std::string name, std::string_view type, std::size_t offset);

    [[nodiscard]] std::size_t size() const;
    /// What the value leaves of the field becomes zero.
    void store(Bytes& record, std::string_view value) const;
};

} // namespace make_config
