/*
 * Maps a data type to its table layout, gives typed access to the records, and works out which DCA
 * owns which points. The layout supplies the slot and byte sizes from which `PointTable` computes
 * addresses. The accessors do no range check, so callers ask `holds` first. Ownership is not
 * looked up per point but derived by summing the DCAs' point counts in order.
 */
#include "win/points/point_table.h"

#include "foundation/support/guards.h"

namespace korva::win {
namespace {

// Both sizes come from the struct itself, and the braces make a record of more than 255 bytes a
// compile error, since its size is kept in one byte.
template <typename Record>
constexpr TableLayout layout(const char* name, std::uint8_t slot, std::uint16_t keepOption)
{
    return {name, slot, sizeof(Record), sizeof(Record::status), keepOption};
}

// Indexed by the number of the type, which is not the slot: entry 1 uses slot 0 and entry 10 uses
// slot 8. The system entry has no status size, so `hasPoints` is false for it.
constexpr std::array<TableLayout, kTypeCount> kLayouts{
    TableLayout{},
    layout<win_digital_record>(kDigitalInputTable, 0, kKeepDigitalInputs),
    layout<win_digital_record>(kDigitalOutputTable, 1, kKeepDigitalOutputs),
    layout<win_counter_record>(kCounterTable, 2, kKeepCounters),
    layout<win_analog_input_record>(kAnalogInputTable, 3, kKeepAnalogInputs),
    layout<win_analog_output_record>(kAnalogOutputTable, 4, kKeepAnalogOutputs),
    layout<win_statistics_record>(kStatisticsTable, 5, kKeepStatistics),
    TableLayout{kSystemTable, 6, sizeof(win_system_record)},
    TableLayout{},
    layout<win_complex_record>(kComplexObjectTable, 7, kKeepComplexObjects),
    layout<win_generic_record>(kGenericTable, 8, kKeepGenericData),
};

} // namespace

const TableLayout& layoutOf(Type type)
{
    // A number out of range gets the blank entry 0, which has no name and no status size.
    return kLayouts[number(type) < kTypeCount ? number(type) : 0];
}

win_system_record& systemRecord(const win_global_block& global)
{
    return *reinterpret_cast<win_system_record*>(global.tables[layoutOf(Type::system).slot].get());
}

// `layout_` has to stay declared before `records_`, which is initialised from its slot.
PointTable::PointTable(const win_global_block& global, Type type)
    : type_(type), layout_(layoutOf(type)), records_(global.tables[layout_.slot]), size_(global.totals.of(type))
{
}

void PointTable::mark(std::uint32_t point, std::uint8_t which, bool set, std::uint32_t count) const
{
    // Each change reads a byte and writes it back; a task switch in between could lose another
    // task's change.
    const PreemptionOff undisturbed;
    for (; count > 0; ++point, --count)
        flags(point) = set ? flags(point) | which : flags(point) & ~which;
}

bool PointTable::agree(std::uint32_t first, std::uint32_t count, std::uint8_t mask) const
{
    // Compares with the first point, so a count of 0 or 1 agrees without a read. Flags 5 and 7
    // differ in the bit of value 2: they agree under mask 1 but not under mask 2.
    for (std::uint32_t i = 1; i < count; ++i) {
        if (((flags(first) ^ flags(first + i)) & mask) != 0)
            return false;
    }
    return true;
}

std::uint32_t PointTable::status(std::uint32_t point) const
{
    if (isDigital(type_))
        return flags(point);
    return type_ == Type::generic ? record<be32>(point).value() : record<be16>(point).value();
}

// Writes 16 bits at the start of the record, which in generic data would reach just the upper half
// of the 32-bit status.
void PointTable::setStatus(std::uint32_t point, std::uint16_t status) const
{
    if (isDigital(type_))
        flags(point) = static_cast<std::uint8_t>(status);
    else
        record<be16>(point) = status;
}

std::int32_t PointTable::value(std::uint32_t point) const
{
    switch (type_) {
    case Type::digitalInput:
    case Type::digitalOutput:
        return has(point, kOn);
    case Type::counter:
        return static_cast<std::int32_t>(record<win_counter_record>(point).count);
    case Type::analogInput:
        return record<win_analog_input_record>(point).value;
    case Type::analogOutput:
        return record<win_analog_output_record>(point).value;
    default:
        return 0;
    }
}

// Analog values keep their low 16 bits, so 40000 is stored as -25536. The digital case rewrites
// the flags without turning preemption off itself, unlike `mark`.
void PointTable::setValue(std::uint32_t point, std::int32_t value) const
{
    if (isDigital(type_))
        flags(point) = value != 0 ? flags(point) | kOn : flags(point) & ~kOn;
    else if (type_ == Type::counter)
        record<win_counter_record>(point).count = static_cast<std::uint32_t>(value);
    else if (type_ == Type::analogInput)
        record<win_analog_input_record>(point).value = static_cast<std::int16_t>(value);
    else if (type_ == Type::analogOutput)
        record<win_analog_output_record>(point).value = static_cast<std::int16_t>(value);
}

void PointTable::setTime(std::uint32_t point, std::uint32_t time) const
{
    if (type_ == Type::analogInput)
        record<win_analog_input_record>(point).time = time;
    else if (type_ == Type::generic)
        record<win_generic_record>(point).time = time;
}

// Each range starts where the one before it ended: with counts of 4, 3 and 5, DCA 1 gets first 4
// and count 3. The DCA has to exist.
PointRange pointsOf(const win_global_block& global, unsigned dca, Type type)
{
    PointRange range{};
    for (const win_dca_record& owner : global.dcas().first(dca + 1))
        range = {range.end(), owner.points.of(type)};
    return range;
}

std::optional<unsigned> ownerOf(const win_global_block& global, Type type, std::uint32_t point)
{
    std::uint32_t end = 0;
    for (unsigned dca = 0; dca < global.dcas().size(); ++dca) {
        // With counts of 4, 3 and 5, point 4 is not below 4 but is below 7, so DCA 1 owns it. A
        // DCA without points leaves the end where it was and is passed over.
        end += global.dcas()[dca].points.of(type);
        if (point < end)
            return dca;
    }
    return std::nullopt;
}

} // namespace korva::win
