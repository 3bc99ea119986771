/// What the board support knows of the firmware it runs with.
#pragma once

namespace os {

/// The running kernel's board-support revision, such as "1.6/2": what follows `kBspRevisionMarker` in the kernel
/// image, up to a line feed or a NUL. Empty when the image names none.
const char* sysBspRev();
constexpr const char* kBspRevisionMarker = "KORVA BSP ";

/// The version of the boot ROM that is in flash now, such as "1.5/1": what follows `kBootromVersionMarker` in its
/// first 2 MiB, up to a line feed or a NUL. Null when there is none. The next call overwrites the text.
const char* sysBootromVersion();
constexpr const char* kBootromVersionMarker = "KORVA BootROM ";

void korva8360Banner();

} // namespace os
