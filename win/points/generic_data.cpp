#include "win/points/generic_data.h"

#include "foundation/support/guards.h"
#include "win/clients/barrier.h"
#include "win/handlers.h"
#include "win/lists.h"

#include <algorithm>

namespace korva {
namespace {

using win::GenericType;

bool isValid(GenericType type)
{
    return type > GenericType::none && type <= GenericType::binary;
}

bool isVariable(GenericType type)
{
    using enum GenericType;
    constexpr std::array kVariable{bitsN, uintN, intN, textN, text, octetsN, binary};
    return std::ranges::find(kVariable, type) != kVariable.end();
}

} // namespace

int q926_IsVariableData(GenericType type)
{
    return isValid(type) ? isVariable(type) : win::kBadGenericType;
}

int q926_generic_is_equal(const win_generic_value& a, const win_generic_value& b, GenericType type,
                          std::uint32_t length)
{
    if (!isVariable(type))
        return isValid(type) ? a.bytes == b.bytes : -1;
    return a.buffer() && b.buffer() ? std::equal(a.buffer(), a.buffer() + length, b.buffer()) : -1;
}

win_result q926_generic_copy(win_generic_value* destination, const win_generic_value& source, GenericType type,
                             std::uint32_t length)
{
    if (!isValid(type))
        return win::kBadGenericType;
    if (!isVariable(type)) {
        *destination = source;
        return win::kOk;
    }
    if (!destination->buffer() || (!source.buffer() && length > 0))
        return win::kNoBuffer;
    if (length > 0)
        std::memmove(destination->buffer(), source.buffer(), length);
    return win::kOk;
}

namespace win {

win_result checkValue(const win_generic_record& point, const win_generic_value& value, GenericType type,
                      std::uint32_t length)
{
    if (type != point.type || !isValid(type))
        return kBadGenericType;
    if (!isVariable(type) || length == 0)
        return kOk;
    if (length > point.bufferLength)
        return kValueTooLong;
    return value.buffer() ? kOk : kBadArguments;
}

win_result q926_generic_memcpy(const win_generic_record& point, win_generic_value& field,
                               const win_generic_value& value, GenericType type, std::uint32_t length)
{
    win_result result = checkValue(point, value, type, length);
    if (result == kOk)
        result = q926_generic_copy(&field, value, type, length);
    if (result == kOk && isVariable(type))
        std::fill(field.buffer() + length, field.buffer() + point.bufferLength, 0);
    return result;
}

int win_gen_compare(const win_generic_record& point, const win_generic_event_data& event)
{
    const std::uint8_t* stored = point.value.buffer();
    if (!isVariable(point.type) || !stored)
        return q926_generic_is_equal(point.value, event.value, point.type, event.length);
    return (event.length == 0 || q926_generic_is_equal(point.value, event.value, point.type, event.length) == 1) &&
           std::all_of(stored + event.length, stored + point.bufferLength, [](std::uint8_t byte) { return byte == 0; });
}

win_result win_define_generic_data(win_handle& handle, win_code, const win_generic_definition& definition)
{
    const Node node = nodeOf(handle);
    const PointTable table(node.global, Type::generic);
    if (handle.dca == kNoDca)
        return kNoSuchDca;
    if (!table.holds(definition.point))
        return kNoSuchPoint;

    const bool writable = (definition.flags & kWritable) != 0;
    const std::uint32_t length = isVariable(definition.type) ? definition.bufferLength.value() : 0;
    std::uint8_t* buffers = nullptr;
    if (length > 0) {
        // Never freed, not even by a second definition: readers of the table take no lock.
        buffers = length <= UINT32_MAX / 2 ? allocate<std::uint8_t>(writable ? 2 * length : length) : nullptr;
        if (!buffers)
            return kNoMemory;
    }
    {
        const PreemptionOff undisturbed;
        auto& point = table.record<win_generic_record>(definition.point);
        point.type = definition.type;
        point.value = win_generic_value::at(buffers);
        point.output = win_generic_value::at(buffers && writable ? buffers + length : nullptr);
        point.bufferLength = length;
        if (definition.bufferLength != 0)
            point.ownerWord = definition.ownerWord;
        point.status |= kDefined | (definition.flags & (kWritable | kOwnerFlag));
    }
    return noteDefinition(node, handle.dca);
}

} // namespace win
} // namespace korva
