/// Named counting semaphores, looked up within the caller's partition. Every failure is `badId`, but lack of memory.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/executive/names.h"

#include <cstdint>

namespace korva {

/// The count must not be 0. An existing semaphore of that name is shared when its initial count is the same.
p2vStatus sm_create(p2vName name, int count, std::uint32_t flags, Sid* sid);
p2vStatus sm_ident(p2vName name, Sid* sid);
/// `flags` is `kWait` or `kDoNotWait`.
p2vStatus sm_p(Sid sid, std::uint32_t flags, std::uint32_t timeout);
p2vStatus sm_v(Sid sid);
p2vStatus sm_delete(Sid sid);
/// The text name of the semaphore of that name in the caller's partition, or null.
const char* getSmName_p(p2vName name);

} // namespace korva
