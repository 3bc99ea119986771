/// What the opening and closing of handles keeps, for the calls on an open handle.
#pragma once

#include "win/api/handle.h"

namespace korva::win {

/// The user whom the handle now names goes with it also when its task ends without closing it.
void rememberUserinfo(const win_handle& handle);

} // namespace korva::win
