#include "foundation/database/images.h"

#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/database/records.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/support/guards.h"

#include <algorithm>

namespace korva {

namespace {

constexpr int kLockRefused = 1;
constexpr int kCopyFailed = 0x104;

enum class Direction { toImage, toLocal };

/// Records of an image, in place.
struct ImageRecords {
    db_status status;
    TID* tid = nullptr;
    std::span<std::uint8_t> bytes;
};

ImageRecords imageRecords(const char* name, int area, std::int32_t first, std::int32_t count)
{
    TID* tid = nullptr;
    std::int32_t offset = 0;
    const db_status status = find_image_table(name, &tid, &offset, area);
    if (!tid)
        return {status};
    if (first < 0 || count < 0 || first >= tid->max_records || first >= tid->valid_records)
        return {DB_RECORD_RANGE};
    if (count > tid->valid_records - first)
        return {DB_NOT_VALID};

    const auto data = storedData(*tid);
    const std::uint64_t size = tid->record_size;
    if ((std::uint64_t{0} + first + count) * size > data.size())
        return {DB_RECORD_RANGE};
    return {DB_OK, tid, data.subspan(first * size, count * size)};
}

template <typename Copy>
db_status withImageRecord(const char* name, std::int32_t record, int area, Copy copy)
{
    const PreemptionOff exclusive;
    const ImageRecords image = imageRecords(name, area, record, 1);
    if (!image.tid)
        return image.status;
    if (grab_image(area) != 0)
        return kLockRefused;
    copy(image);
    return release_image(area);
}

db_status exchangeRecords(Direction direction, const char* name, std::int32_t first, std::int32_t count, int area)
{
    const PreemptionOff exclusive;
    TID* local = nullptr;
    void* localRecords = nullptr;
    if (const db_status status = find_table(name, &local))
        return status;
    if (const db_status status = db_data(kDbLocate, local, first, first, kWholeRecord, &localRecords))
        return status;
    if (direction == Direction::toImage)
        verify_table(local);

    const ImageRecords image = imageRecords(name, area, first, count);
    if (!image.tid || area == kOwnArea || area == kGlobalArea || area == kHeapArea)
        return image.status;
    const auto localData = liveData(*local);
    const std::size_t localOffset = static_cast<std::uint8_t*>(localRecords) - localData.data();
    if (local->record_size != image.tid->record_size || image.bytes.size() > localData.size() - localOffset)
        return DB_RECORD_RANGE;
    if (grab_image(area) != 0)
        return kLockRefused;

    if (direction == Direction::toImage) {
        memcpy_chk(image.bytes.data(), localRecords, image.bytes.size());
        renewChecksums(*image.tid);
    } else {
        memcpy_chk(localRecords, image.bytes.data(), image.bytes.size());
        if (localData.data() == local->db_addr)
            renewChecksums(*local);
    }
    return release_image(area);
}

} // namespace

int grab_image(int area)
{
    return cfg_IsSingleNode && area != kOwnArea ? kLockRefused : 0;
}

int release_image(int)
{
    return 0;
}

bool lacksGlobalArea(std::uint16_t control)
{
    return control & GLOBAL_TBL && grab_image(kGlobalArea) != 0;
}

db_status find_image_table(const char* name, TID** tid, std::int32_t* offset, int area)
{
    *tid = nullptr;
    *offset = 0;
    AreaAnchors anchors{};
    anchor_info(&anchors, area);
    TID* cursor = tidAt(anchors.root);
    if (!cursor)
        return DB_BAD_AREA;
    if (image_search(name, &cursor, &anchors, offset) != 0)
        return DB_NOT_FOUND;
    *tid = cursor;
    return foundStatus(*cursor);
}

int image_search(const char* name, TID** cursor, const AreaAnchors*, std::int32_t* offset)
{
    *offset = 0;
    return table_search(name, cursor);
}

db_status get_image_tbl(const char* name, std::int32_t* count, int area, std::int32_t record, void** address)
{
    const ImageRecords image = imageRecords(name, area, record, 1);
    *count = image.tid ? image.tid->valid_records.value() : 0;
    *address = image.bytes.data();
    return image.status;
}

db_status get_image_rec_size(const char* name, int area, std::uint32_t* size)
{
    TID* tid = nullptr;
    std::int32_t offset = 0;
    const db_status status = find_image_table(name, &tid, &offset, area);
    *size = tid ? tid->record_size.value() : 0;
    return *size != 0 ? DB_OK : status;
}

db_status read_image(const char* name, std::int32_t record, int area, void* buffer)
{
    return withImageRecord(name, record, area, [buffer](const ImageRecords& image) {
        memcpy_chk(buffer, image.bytes.data(), image.bytes.size());
    });
}

db_status write_image(const char* name, std::int32_t record, int area, const void* buffer)
{
    return withImageRecord(name, record, area, [buffer](const ImageRecords& image) {
        memcpy_chk(image.bytes.data(), buffer, image.bytes.size());
        renewChecksums(*image.tid);
    });
}

db_status update_image(const char* name, std::int32_t record, std::int32_t count, int area)
{
    return exchangeRecords(Direction::toImage, name, record, count, area);
}

db_status update_local(const char* name, std::int32_t record, std::int32_t count, int area)
{
    return exchangeRecords(Direction::toLocal, name, record, count, area);
}

int store_dl_image(void* destination, std::uint32_t length, const void* source)
{
    const PreemptionOff exclusive;
    return memcpy_chk(destination, source, length) == 0 ? 0 : kCopyFailed;
}

int j581_copy_local_tbl(const char* name, void* buffer, std::uint32_t length)
{
    TID* tid = nullptr;
    root_check(&tid, kOwnArea);
    if (table_search(name, &tid) != 0 || tid->valid_records == 0 || !buffer)
        return 0;
    const auto data = liveData(*tid);
    if (data.empty())
        return 0;
    memcpy_chk(buffer, data.data(), std::min<std::size_t>(length, data.size()));
    return tid->valid_records;
}

} // namespace korva
