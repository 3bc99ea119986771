#pragma once

#include "platform/host/kernel/scheduler.h"

#include <memory>
#include <unordered_map>

namespace host {

/// Unlike that of any other kernel object.
inline std::uint32_t newObjectId()
{
    static std::uint32_t last = 0x01000000;
    return last += 8;
}

/// The kernel objects of one kind, by id.
template <typename Id, typename Object>
class Registry {
public:
    Id add(std::unique_ptr<Object> object)
    {
        const Id id{newObjectId()};
        objects_.emplace(id, std::move(object));
        return id;
    }

    /// Null, with the error number set, for an unknown id.
    Object* find(Id id) const
    {
        const auto entry = objects_.find(id);
        if (entry != objects_.end())
            return entry->second.get();
        fail(os::S_objLib_OBJ_ID_ERROR);
        return nullptr;
    }

    std::unique_ptr<Object> take(Id id) { return find(id) ? std::move(objects_.extract(id).mapped()) : nullptr; }

    /// The whole of a platform call that deletes an object.
    int destroy(Id id)
    {
        const bool existed = take(id) != nullptr;
        schedulingPoint();
        return existed ? os::kOk : os::kError;
    }

    [[nodiscard]] const auto& all() const { return objects_; }

private:
    // Never destroyed: when the program ends, tasks are left as they are.
    std::unordered_map<Id, std::unique_ptr<Object>>& objects_ = *new std::unordered_map<Id, std::unique_ptr<Object>>;
};

} // namespace host
