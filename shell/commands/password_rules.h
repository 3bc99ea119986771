/// What a new password must be like. Option 6 of the table Q935_OPT picks the level; without it the strictest holds.
#pragma once

namespace korva {

/// 0 when the password will do for the user, else -1 after printing why not.
int password_criteria(const char* password, const char* userName);

void showPasswdComplexity();

} // namespace korva
