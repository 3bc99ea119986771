/// The kernel's symbol table, which holds the kernel's routines and what the loaded modules export, by plain name.
#pragma once

#include "os/kernel.h"

#include <string>

namespace os {

constexpr int S_symLib_SYMBOL_NOT_FOUND = 0x1C0001;

/// `kOk`, or `kError` with the error number set. The module that was loaded last is searched first.
int symFind(const char* name, void** value);
/// The symbol at the address, or else the nearest below it.
int symByValueFind(const void* address, std::string* name, void** value);

} // namespace os
