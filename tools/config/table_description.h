/// The statements of a description that make up one table.
#pragma once

#include "tools/config/configuration.h"
#include "tools/config/fields.h"
#include "tools/config/words.h"

#include <span>
#include <vector>

namespace make_config {

using Words = std::span<const Word>;

class TableDescription {
public:
    TableDescription(std::string name, Words options, int partition);

    void addField(const std::string& name, std::string_view type, Words options);
    void addPadding(std::size_t size);
    void addRecords(std::size_t count, Words values);

    [[nodiscard]] Table table() const;

private:
    void extendTo(std::size_t end);

    Table table_;
    std::vector<Field> fields_;
    Bytes defaults_;
    std::size_t nextOffset_ = 0;
    bool sizeGiven_ = false;
    bool fieldsAreElements_ = false;
};

} // namespace make_config
