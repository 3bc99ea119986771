/// The points of each type, and who owns them.
#pragma once

#include "win/blocks.h"

#include <optional>

namespace korva::win {

/// How the records of one data type are kept.
struct TableLayout {
    const char* name;  ///< Null for a type without a table.
    std::uint8_t slot; ///< In `win_global_block::tables`.
    std::uint8_t recordSize;
    std::uint8_t statusSize; ///< A record begins with its status, whose last byte holds the flags.
    std::uint16_t keepOption;
};
const TableLayout& layoutOf(Type type);

win_system_record& systemRecord(const win_global_block& global);

/// A view of one type's table; empty for a type without points. Ask `holds` before anything else about a point.
/// Several tasks change the records, so whoever reads one in order to change it turns preemption off.
class PointTable {
public:
    PointTable(const win_global_block& global, Type type);

    [[nodiscard]] std::uint32_t size() const { return size_; }
    [[nodiscard]] bool holds(std::uint32_t first, std::uint32_t count = 1) const
    {
        return first <= size_ && count <= size_ - first;
    }

    template <typename Record>
    [[nodiscard]] Record& record(std::uint32_t point) const
    {
        return *reinterpret_cast<Record*>(records_ + point * layout_.recordSize);
    }

    [[nodiscard]] std::uint8_t& flags(std::uint32_t point) const
    {
        return records_[point * layout_.recordSize + layout_.statusSize - 1];
    }
    [[nodiscard]] bool has(std::uint32_t point, std::uint8_t anyOf) const { return (flags(point) & anyOf) != 0; }
    /// Sets or clears flags, safely.
    void mark(std::uint32_t point, std::uint8_t which, bool set, std::uint32_t count = 1) const;

    /// Whether the points agree in the flags under the mask.
    [[nodiscard]] bool agree(std::uint32_t first, std::uint32_t count, std::uint8_t mask) const;

    [[nodiscard]] std::uint32_t status(std::uint32_t point) const;
    /// Not for generic data.
    void setStatus(std::uint32_t point, std::uint16_t status) const;

    /// For digital and analog points and counters; other types read as 0 and ignore a new value.
    [[nodiscard]] std::int32_t value(std::uint32_t point) const;
    void setValue(std::uint32_t point, std::int32_t value) const;
    /// For analog inputs and generic data; other types ignore it.
    void setTime(std::uint32_t point, std::uint32_t time) const;

private:
    Type type_;
    const TableLayout& layout_;
    std::uint8_t* records_;
    std::uint32_t size_;
};

inline bool hasPoints(Type type)
{
    return layoutOf(type).statusSize != 0;
}

constexpr bool isDigital(Type type)
{
    return type == Type::digitalInput || type == Type::digitalOutput;
}

/// The types whose value is one number. Their changes take the priority path.
constexpr bool isNumeric(Type type)
{
    return type >= Type::digitalInput && type <= Type::analogOutput;
}

struct PointRange {
    std::uint32_t first;
    std::uint32_t count;

    [[nodiscard]] std::uint32_t end() const { return first + count; }
};

PointRange pointsOf(const win_global_block& global, unsigned dca, Type type);
std::optional<unsigned> ownerOf(const win_global_block& global, Type type, std::uint32_t point);

} // namespace korva::win
