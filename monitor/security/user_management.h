/// Keeps the passwords in step with the users of the configuration.
#pragma once

namespace korva {

inline constexpr char kUserChangeTable[] = "Q935USLG";

/// For after a configuration load. Users who stay keep their password, new ones get `resetPassword`, and who came and
/// went is noted for `J685_korvaUserMnmt`. 0 or -1; a failure costs nobody their password.
int J685_Create_Password_Table();
int AE_Create_Password_Table();

/// Whether the configuration holds records of users to rebuild the password table from. Without them the built-in
/// users are in force, whether there is no user table, or one of another record size or without records.
bool configurationHasUsers();

/// Reports the noted changes to the system logger, once, under the given names, which may be null.
void J685_korvaUserMnmt(const char* channelName, const char* userName);
void AE_korvaUserMnmt(const char* channelName, const char* userName);

} // namespace korva
