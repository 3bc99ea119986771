/// Applications' texts, in English or in the local language that the table LANGINFO selects.
#pragma once

#include "foundation/support/big_endian.h"

namespace korva {

/// The first record of LANGINFO.
struct LanguageInfo {
    be16 english; ///< 0 selects the local texts.
    char description[4];
    char decimalSeparator;
};
static_assert(sizeof(LanguageInfo) == 7);

/// Registers an application's English texts under the first four characters of its name; its local texts are the
/// 80-byte records of the table of that name plus "WTXT". Returns the application's index, or -1 when 50 others have
/// registered.
int get_arrptr_english_id(const char* name, const char* const* english, int quiet);
/// The local text if there is one of up to 79 characters, else the English entry. "ERROR" for an unknown application,
/// a negative number or an empty English entry; never null.
const char* get_local_str(int number, int application);

/// Null when there is no LANGINFO.
const LanguageInfo* get_language_table(int reload);
/// `local` becomes 1 for local texts, 0 for English, and -1 (with a null description) without LANGINFO.
void get_local_language(int* local, const char** description);

/// While local texts are selected, these turn "." into the local decimal separator, and back.
void subst_decsep(char* text);
void reverse_subst_decsep(char* text);

} // namespace korva
