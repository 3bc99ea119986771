#include "tools/config/table_description.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace make_config {

namespace {

constexpr std::int64_t kLargestRecord = 0xFFFF;
constexpr std::int64_t kMostRecords = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kLargestTable = 16 * 1024 * 1024;
/// The top bit of an element's offset has another meaning.
constexpr std::size_t kLastElementByte = 0x7FFF;

[[noreturn]] void refuseOption(const Word& option)
{
    throw Error("unknown option " + quotedWord(option.key.empty() ? option.value : option.key));
}

} // namespace

TableDescription::TableDescription(std::string name, Words options, int partition)
    : table_{.name = std::move(name), .partition = partition}
{
    for (const Word& option : options) {
        const auto isFlag = [&](std::string_view flag) { return option.key.empty() && option.value == flag; };
        if (option.key == "size")
            defaults_.resize(parseInteger(option.value, 1, kLargestRecord));
        else if (option.key == "capacity")
            table_.capacity = parseInteger(option.value, 1, kMostRecords);
        else if (option.key == "bits")
            table_.bits = parseInteger(option.value, 1, kMostRecords);
        else if (isFlag("elements"))
            fieldsAreElements_ = true;
        else if (isFlag("checksum"))
            table_.checksum = true;
        else if (isFlag("in-place"))
            table_.inPlace = true;
        else
            refuseOption(option);
    }
    sizeGiven_ = !defaults_.empty();
}

void TableDescription::extendTo(std::size_t end)
{
    if (!table_.records.empty())
        throw Error("fields come before records");
    if (end > (sizeGiven_ ? defaults_.size() : kLargestRecord))
        throw Error("the fields exceed the record size");
    defaults_.resize(std::max(defaults_.size(), end));
    nextOffset_ = end;
}

void TableDescription::addField(const std::string& name, std::string_view type, Words options)
{
    Field field = Field::make(name, type, nextOffset_);
    std::optional<std::string> initial;
    for (const Word& option : options) {
        if (option.key == "at")
            field.offset = parseInteger(option.value, 0, kLargestRecord);
        else if (option.key == "default")
            initial = option.value;
        else
            refuseOption(option);
    }
    if (field.offset < nextOffset_)
        throw Error("the field " + shortened(name) + " begins before the end of the one above");
    if (std::ranges::find(fields_, name, &Field::name) != fields_.end())
        throw Error("there is a field " + shortened(name) + " already");

    extendTo(field.offset + field.size());
    if (initial)
        field.store(defaults_, *initial);
    if (fieldsAreElements_) {
        if (nextOffset_ > kLastElementByte)
            throw Error("elements must lie in the first 32767 bytes");
        table_.elements.push_back({static_cast<std::uint16_t>(field.offset), static_cast<std::uint16_t>(field.size())});
    }
    fields_.push_back(std::move(field));
}

void TableDescription::addPadding(std::size_t size)
{
    extendTo(nextOffset_ + size);
}

void TableDescription::addRecords(std::size_t count, Words values)
{
    if (defaults_.empty())
        throw Error("records need fields or a size");
    if (table_.records.size() + std::uint64_t{count} * defaults_.size() > kLargestTable)
        throw Error("the table does not fit into configuration memory");

    Bytes record = defaults_;
    auto field = fields_.begin();
    for (const Word& value : values) {
        if (!value.key.empty())
            field = std::ranges::find(fields_, value.key, &Field::name);
        if (field == fields_.end())
            throw Error(value.key.empty() ? "more values than fields" : "unknown field " + quotedWord(value.key));
        (field++)->store(record, value.value);
    }
    for (std::size_t i = 0; i < count; ++i)
        table_.records.insert(table_.records.end(), record.begin(), record.end());
}

Table TableDescription::table() const
{
    Table table = table_;
    table.recordSize = defaults_.size();
    return table;
}

} // namespace make_config
