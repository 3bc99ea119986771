/// AddressSanitizer has to be told about our stacks and our heap. Without it, its macros do nothing.
#pragma once

#include <sanitizer/asan_interface.h>

#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
#define KORVA_ADDRESS_SANITIZER
#endif
