/// What the tests of WIN share. They give expected codes and results as numbers, which applications rely on.
#pragma once

#include "foundation/database/tables.h"
#include "foundation/memory/heap.h"
#include "os/memory.h"
#include "tests/support/data_service.h"

#include <gmock/gmock.h>

#include <span>

namespace korva::test {

using testing::ElementsAre;
using testing::IsEmpty;
using win::Command;
using win::Event;
using win::GenericType;
using win::Kind;
using win::Type;

constexpr win_code operator""_code(unsigned long long bits)
{
    return win_code{static_cast<std::uint16_t>(bits)};
}

/// Two owners with ten points of each plain type, and two devices, each.
inline WinSetup twoOwners()
{
    const win_dca_record owner = owning({10, 10, 10, 10, 10, 2});
    return {.owners = {owner, owner}};
}

/// The same, with the group outputs of a lock group of the first points, as many as given.
inline WinSetup twoOwnersWithLockGroup(std::uint16_t points)
{
    WinSetup setup = twoOwners();
    setup.lockGroups = {{1, 0, points}};
    setup.options = win::kGroupsFollowOutputs;
    return setup;
}

/// The same, and the first owner has two complex objects and three generic points.
inline WinSetup everyType()
{
    WinSetup setup = twoOwners();
    setup.owners[0] = owning({10, 10, 10, 10, 10, 2, 2, 3});
    return setup;
}

// clang-format off
inline auto digitalInputs() { return tableRecords<win_digital_record>("PLEXAR_1"); }
inline auto digitalOutputs() { return tableRecords<win_digital_record>("PLEXAR_2"); }
inline auto counters() { return tableRecords<win_counter_record>("PLEXAR_3"); }
inline auto analogInputs() { return tableRecords<win_analog_input_record>("PLEXAR_4"); }
inline auto analogOutputs() { return tableRecords<win_analog_output_record>("PLEXAR_5"); }
inline auto devices() { return tableRecords<win_statistics_record>("PLEXAR_6"); }
inline auto objects() { return tableRecords<win_complex_record>("PLEXAR_9"); }
inline auto generics() { return tableRecords<win_generic_record>("PLEXAR_A"); }
inline win_system_record& systemRecord() { return tableRecords<win_system_record>("PLEXAR_7").front(); }
// clang-format on

inline std::string textOf(const win_generic_value& value, std::size_t length)
{
    return {reinterpret_cast<const char*>(value.buffer()), length};
}

inline win_generic_event_data textData(std::uint32_t point, std::string_view literal)
{
    return {.point = point,
            .value = win_generic_value::at(literal.data()),
            .type = GenericType::text,
            .length = static_cast<std::uint32_t>(literal.size())};
}

inline win_do_request pulse(std::uint32_t point, std::uint32_t onTime = 0, std::uint32_t offTime = 0)
{
    return {.control = win::kControlPulse, .point = point, .onTime = onTime, .offTime = offTime};
}

/// Links the entries in their order, and returns the first.
template <typename Entries>
auto* linked(Entries& entries)
{
    for (std::size_t i = 0; i < std::size(entries); ++i)
        entries[i].next = i + 1 < std::size(entries) ? &entries[i + 1] : nullptr;
    return &entries[0];
}

template <typename Entry = win_do_request>
std::vector<std::uint32_t> pointsIn(void* list)
{
    std::vector<std::uint32_t> points;
    for (auto* entry = static_cast<Entry*>(list); entry; entry = entry->next)
        points.push_back(entry->point);
    return points;
}

/// An answer's code, and the points of its entries.
using Answer = std::pair<win_code, std::vector<std::uint32_t>>;

/// All that has come by the next tick.
template <typename Entry = win_do_request>
std::vector<Answer> answersTo(WinClient& client)
{
    std::vector<Answer> answers;
    for (Received answer; (answer = client.read(1)).result == win::kOk;)
        answers.emplace_back(answer.code, pointsIn<Entry>(answer.data));
    return answers;
}

inline std::uint32_t heapInUse()
{
    return os::memInfoGet().bytesInUse;
}

} // namespace korva::test
