/// Application ids as a user types them: "a123-X-2" is kind 10, number 123, character 'X', instance 2.
#pragma once

#include "foundation/executive/names.h"

namespace korva {

/// A name with a NUL behind it.
struct NameArea {
    p2vName name;
    char terminator;
};
static_assert(sizeof(NameArea) == 5);

/// 0, or -1 with the area untouched for a kind other than 10 and 11. The low 12 bits of the number count.
int vr_encode_name(NameArea* area, unsigned kind, unsigned number, char character, unsigned instance);
/// Also -1 when the text lacks one of the four parts.
int vr_convert_name(NameArea* area, const char* text);
/// The name as the caller's partition writes it, in a buffer of `kNameTextSize`. Returns its length.
int vr_decode_name(p2vName name, char* text);

} // namespace korva
