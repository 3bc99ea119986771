/// What the board's own SSH server learns of a login beyond its result.
#pragma once

#include "os/kernel.h"

namespace host {

/// While it lives, it learns whether a login that its task asks of `os::ipcom_auth_login` was refused with nobody
/// having judged the password: the RADIUS server never answered, and the store was not tried. Such a refusal is no
/// wrong password. Its task must not be deleted meanwhile.
class UnjudgedLogins {
public:
    UnjudgedLogins();
    UnjudgedLogins(const UnjudgedLogins&) = delete;
    UnjudgedLogins& operator=(const UnjudgedLogins&) = delete;
    ~UnjudgedLogins();

    [[nodiscard]] bool seen() const { return seen_; }

private:
    friend void noteUnjudgedLogin();

    os::TaskId task_;
    bool seen_ = false;
};

} // namespace host
