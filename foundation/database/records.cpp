#include "foundation/database/records.h"

#include "foundation/database/checksums.h"
#include "foundation/database/copying.h"
#include "foundation/database/images.h"
#include "foundation/database/ownership.h"
#include "foundation/database/table_data.h"
#include "foundation/support/guards.h"

#include <algorithm>
#include <optional>

namespace korva {

namespace {

/// What is moved of each record.
struct Selection {
    ElementPlace place;
    std::optional<std::uint32_t> mask;
};

std::optional<Selection> definedElement(const TID& tid, std::uint32_t element)
{
    const auto elements = elementDefinitions(tid);
    if (element >= elements.size())
        return std::nullopt;
    const ElementDefinition& definition = elements[element];
    Selection selection{ElementPlace::of(definition), std::nullopt};
    if (definition.offset & ElementDefinition::kBitField)
        selection.mask = static_cast<std::uint32_t>(std::int32_t{definition.size});
    return selection;
}

std::optional<Selection> select(const TID& tid, int element)
{
    const bool single = (tid.control & kElementKindMask) == SINGLE_ELEMENT;
    if (element == kWholeRecord || (element == 0 && single))
        return Selection{{0, tid.record_size}, std::nullopt};
    return definedElement(tid, element);
}

/// The identifier and the record definition may promise more than the data area holds.
db_status checkExtent(const TID& tid, std::span<const std::uint8_t> data, std::uint32_t record, ElementPlace place)
{
    if (data.empty())
        return DB_NOT_VALID;
    const std::uint64_t end = std::uint64_t{record} * tid.record_size + place.end();
    return end <= data.size() ? DB_OK : DB_RECORD_RANGE;
}

/// Returns the caller's next place.
void* transfer(bool reading, const Selection& selection, void* inTable, void* inBuffer)
{
    void* destination = reading ? inBuffer : inTable;
    const void* source = reading ? inTable : inBuffer;
    return selection.mask ? cpybit_field(reading, destination, source, *selection.mask)
                          : cpymem(reading, destination, source, selection.place.size);
}

} // namespace

db_status db_range(const db_request* request)
{
    const std::uint32_t capacity = std::max(request->tid->max_records.value(), 0);
    if (request->last >= capacity || request->last < request->first)
        return DB_RECORD_RANGE;
    return request->element < request->tid->elements ? DB_OK : DB_ELEMENT_RANGE;
}

db_status checkRequest(db_request request)
{
    const db_status status = db_range(&request);
    return status != DB_OK ? status : db_access(&request);
}

db_status db_data(int mode, TID* tid, std::int32_t first, std::int32_t last, int element, void* buffer)
{
    const PreemptionOff exclusive;
    const db_request request{
        .tid = tid,
        .first = static_cast<std::uint32_t>(first),
        .last = last == kLastRecord ? tid->max_records - 1U : last,
        .element = static_cast<std::uint32_t>(element == kWholeRecord ? 0 : element),
        .mode = mode == kDbLocate || mode == kDbRead ? mode : kDbWrite,
    };
    if (const db_status status = checkRequest(request))
        return status;
    const auto selection = select(*tid, element);
    if (!selection)
        return DB_NO_RECORD_DEF;
    const auto data = liveData(*tid);
    if (const db_status status = checkExtent(*tid, data, request.last, selection->place))
        return status;

    const auto elementIn = [&](std::uint32_t record) {
        return data.data() + record * tid->record_size + selection->place.offset;
    };
    if (mode == kDbLocate) {
        *static_cast<void**>(buffer) = elementIn(request.last);
        return DB_OK;
    }
    for (std::uint32_t record = request.first; record <= request.last; ++record)
        buffer = transfer(mode == kDbRead, *selection, elementIn(record), buffer);
    if (request.mode == kDbWrite && data.data() == tid->db_addr)
        renewChecksums(*tid);
    return DB_OK;
}

db_status set_records(TID* tid, std::int32_t count)
{
    const PreemptionOff exclusive;
    if (!actsAsOwner(*tid))
        return DB_REFUSED;
    if (count < 0 || count > tid->max_records)
        return DB_RECORD_RANGE;
    if (lacksGlobalArea(tid->control))
        return DB_REFUSED;
    tid->valid_records = count;
    // A configuration table's checksum does not depend on the count, and must go on showing damage.
    if (hasConfigurationChecksum(*tid))
        renewTidChecksum(*tid);
    else
        renewChecksums(*tid);
    return DB_OK;
}

db_status find_record(TID* tid, int element, const void* key, std::int32_t* record, void* out)
{
    const bool downwards = *record < 0;
    const std::uint32_t start = downwards ? 0U - *record : *record;
    if (const db_status status = checkRequest({tid, start, start, static_cast<std::uint32_t>(element)}))
        return status;
    const auto selection = definedElement(*tid, element);
    if (!selection)
        return DB_NO_RECORD_DEF;

    const ElementPlace field = selection->place;
    const ElementPlace needed{0, std::max<std::uint32_t>(field.end(), tid->record_size)};
    const auto data = liveData(*tid);
    const RecordLimit limit = recordLimit(*tid);
    for (std::int32_t i = start; i >= 0 && i < limit.records; i += downwards ? -1 : 1) {
        if (const db_status status = checkExtent(*tid, data, i, needed))
            return status;
        const std::uint8_t* candidate = data.data() + static_cast<std::size_t>(i) * tid->record_size;
        if (cmpmem(candidate + field.offset, key, field.size) != 0)
            continue;
        *record = i;
        if (out)
            cpymem(1, out, candidate, tid->record_size);
        return DB_OK;
    }
    return limit.beyond;
}

} // namespace korva
