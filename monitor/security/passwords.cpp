#include "monitor/security/passwords.h"

#include "foundation/support/file.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "foundation/system/command_status.h"
#include "monitor/security/password_file.h"
#include "monitor/security/password_text.h"
#include "monitor/security/secrets.h"
#include "monitor/security/stored_table.h"
#include "monitor/security/user_management.h"
#include "monitor/security/user_record.h"
#include "os/network.h"

#include <algorithm>

namespace korva {
namespace {

constexpr char kInstallerRestorePath[] = "/ram/Q935SHAD";

/// False when the text has no line for the user. A credential has a fixed length, so the lines stay where they are.
bool setCredential(std::span<char> text, std::string_view name, std::string_view credential)
{
    const auto lines = linesOfUser(fieldText(text), name);
    for (const PasswordLine& line : lines)
        std::ranges::copy(credential, text.begin() + (line.credential.data() - text.data()));
    return !lines.empty();
}

bool password_modify(const std::string& path, const char* name, const char* password)
{
    if (!tableExists(kPasswordStore)) {
        os::puts("J685: Can't find Q935SHAD table in NVRAM\nNow It's being recreated......");
        J685_Create_Password_Table();
    }
    const auto table = tableContent(kPasswordStore);
    if (table.empty() && tableExists(kPasswordStore)) {
        os::puts("J685: Get pointer to Q935SHAD error");
        return false;
    }

    const auto forFile = password_create(password);
    const auto forTable = password_create(password);
    if (!forFile || !forTable) {
        os::printf("J685: The new password of user %s could not be hashed\n", name);
        return false;
    }

    auto text = readPasswordFile(path);
    if (!text || !setCredential(*text, name, *forFile)) {
        os::printf("user %s not found in password file\n", name);
        return false;
    }

    // The file comes first: writing it can fail, and changing the table cannot.
    const DeletionDeferred bothOrNeither;
    if (!replaceFile(path.c_str(), bytesOf(*text)))
        return false;
    if (!table.empty() && !setCredential(table, name, *forTable))
        os::printf("J685: Can't find user %s in Q935SHAD NVRAM table\n", name);
    return true;
}

int getPassword(const Reporter& reporter, const char* name, char* hashText, char* saltText)
{
    if (!name)
        return reporter.fail("Password_Get: NULL username");
    const std::string path = passwordFilePath();
    const auto text = password_file_open(path);
    if (!text)
        return reporter.fail("Password_Get: password file '%s' problem", path.c_str());

    const auto lines = linesOfUser(*text, name);
    if (lines.empty())
        return -1;
    std::ranges::copy(lines.back().hashText(), hashText);
    std::ranges::copy(lines.back().saltText(), saltText);
    return 0;
}

int synchronise(const Reporter& reporter, int (*rebuild)())
{
    if (!tableExists(kUserTable))
        return reporter.fail("Synch: Q935USER Table is Empty!");
    return tableExists(kPasswordStore) ? restorePasswordFile(reporter, passwordFilePath()) : rebuild();
}

int registerUsers(const Reporter& reporter)
{
    const std::string path = passwordFilePath();
    if (!fileExists(path.c_str()))
        return reporter.fail("APFU:  password file Q935SHAD does not exist");
    if (const int size = os::ipcom_auth_hash_get(); size != kHashBytes) {
        os::printf("ERROR: Password hash size (%d) does not match required size:%d\n", size, kHashBytes);
        return -1;
    }

    const std::string text = readPasswordFile(path).value_or("");
    int result = -1;
    for (const PasswordLine& line : passwordLines(text)) {
        if (registerPasswordLine(reporter, line) != 0)
            break;
        result = 0;
    }
    return result;
}

} // namespace

int J685_Passwd(const char* name, const char* password)
{
    const std::string path = passwordFilePath();
    if (!password_file_open(path)) {
        os::puts("password file could not be created");
        return kCommandError;
    }
    if (!password_modify(path, name, password)) {
        os::puts("Passwords file modification fails");
        return kCommandError;
    }
    return kSuccess;
}

int J685_Password_Verify(const char* name, const char* password)
{
    if (!name || !password) {
        os::puts("usage: passwd_verify username password");
        return kPasswordWrong;
    }
    const std::string path = passwordFilePath();
    const auto text = password_file_open(path);
    if (!text) {
        os::printf("WARNING: Password file '%s' could not be opened\n", path.c_str());
        return kNoPasswordFile;
    }

    for (const PasswordLine& line : linesOfUser(*text, name)) {
        const auto credential = password_create(password, line.saltText());
        if (!credential) {
            os::puts("encrypting user password failed - should never happen");
            break;
        }
        if (sameSecret(std::string_view(*credential).substr(0, kHashTextLength), line.hashText()))
            return kPasswordMatches;
    }
    return kPasswordWrong;
}

int AE_Password_Verify(const char* name, const char* password)
{
    return J685_Password_Verify(name, password);
}

int J685_Password_Get(const char* name, char* hashText, char* saltText)
{
    return getPassword(kMonitorReporter, name, hashText, saltText);
}

int AE_Password_Get(const char* name, char* hashText, char* saltText)
{
    return getPassword(kInstallerReporter, name, hashText, saltText);
}

int J685_Password_File_Restore()
{
    return restorePasswordFile(kMonitorReporter, passwordFilePath());
}
int AE_Password_File_Restore()
{
    return restorePasswordFile(kInstallerReporter, kInstallerRestorePath);
}

int J685_SynchPasswordFileAndTable()
{
    return synchronise(kMonitorReporter, J685_Create_Password_Table);
}
int AE_SynchPasswordFileAndTable()
{
    return synchronise(kInstallerReporter, AE_Create_Password_Table);
}

int J685_Add_Password_File_Users()
{
    return registerUsers(kMonitorReporter);
}
int AE_Add_Password_File_Users()
{
    return registerUsers(kInstallerReporter);
}

} // namespace korva
