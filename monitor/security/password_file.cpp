#include "monitor/security/password_file.h"

#include "foundation/database/tables.h"
#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "korva8360/customer_location.h"
#include "monitor/security/default_users.h"
#include "monitor/security/passwords.h"
#include "monitor/security/secrets.h"
#include "monitor/security/stored_table.h"
#include "monitor/security/user_record.h"
#include "os/files.h"
#include "os/network.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>

namespace korva {
namespace {

constexpr std::uint32_t kLargestFile = 1024 * 1024;

std::string linesWithResetPassword()
{
    os::puts("\nWARNING: Q935SHAD table does not exist.");
    if (!tableExists(kUserTable)) {
        os::puts("         Q935USER table does not exist, cannot recover users.");
        return {};
    }
    const auto users = tableRecords<const UserRecord>(kUserTable);
    if (users.empty()) {
        os::puts("         Q935USER table has no entries, cannot recover users.");
        return {};
    }

    os::puts("         Users will be recovered with default passwords!");
    std::string text;
    for (std::size_t index = 0; index < users.size(); ++index) {
        const std::string name(fieldText(users[index].name));
        if (name.empty())
            continue;
        if (const auto credential = password_create(resetPassword))
            text += passwordLine(name, *credential);
        else
            os::printf("WARNING: User%zu: user '%s' password hash failed\n", index, name.c_str());
    }
    return text;
}

std::string linesOfTable()
{
    const auto content = tableContent(kPasswordStore);
    if (content.empty())
        os::printf("ERROR: Get the Password table in NVRAM fail. Status=%d\n", kNoContent);
    return std::string(fieldText(content));
}

void warnOfLostUsers(std::string_view text)
{
    int index = 0;
    for (const PasswordLine& line : passwordLines(text))
        os::printf("WARNING: User%d: user '%s' password could not be base64 encoded nwritten %d != %zu\n", index++,
                   std::string(line.name).c_str(), 0, line.text.size());
}

std::optional<std::string> password_file_create(const std::string& path)
{
    const bool fromTable = tableExists(kPasswordStore);
    std::string text = fromTable ? linesOfTable() : linesWithResetPassword();
    if (text.empty())
        return std::nullopt;
    if (replaceFile(path.c_str(), bytesOf(text)))
        return text;

    if (fromTable)
        os::puts("ERROR: Password file recovery from NVRAM table fail!");
    else
        warnOfLostUsers(text);
    return std::nullopt;
}

} // namespace

int Reporter::fail(const char* format, ...) const
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = vformatted(format, arguments);
    va_end(arguments);

    say(prefix + text);
    return -1;
}

void Reporter::say(const std::string& text) const
{
    if (onConsole)
        os::puts(text.c_str());
    else
        _kernel_error_log(text.c_str());
}

std::string passwordFilePath()
{
    return customerPath(kPasswordStore);
}

bool password_file_exists(const std::string& path)
{
    os::FileStatus status{};
    return os::stat(path.c_str(), &status) == os::kOk && status.size >= kBareLineLength;
}

std::optional<std::string> readPasswordFile(const std::string& path)
{
    return readSecretFile(path.c_str(), kLargestFile);
}

std::optional<std::string> password_file_open(const std::string& path)
{
    auto text = readPasswordFile(path);
    if (!text || text->size() >= kBareLineLength)
        return text;

    os::printf("\n\n\rNOTICE: Password file corrupted: size wrong: %zu s/b:%zu - recreating\n", text->size(),
               kBareLineLength);
    if (os::unlink(path.c_str()) != os::kOk)
        os::printErr("\nWARNING: Configuration file (%s) could not be removed - continuing anyways\n", path.c_str());
    // An empty file has the next caller try again; a missing one would not.
    if (!File::forWriting(path.c_str())) {
        os::printf("ERROR: Could not open password file '%s'\n", path.c_str());
        return std::nullopt;
    }
    return password_file_create(path);
}

int restorePasswordFile(const Reporter& reporter, const std::string& path)
{
    const auto content = tableContent(kPasswordStore);
    if (content.empty())
        return reporter.fail("PFR: Can't find Q935SHAD Table in NVRAM");

    const std::string_view text = fieldText(content);
    if (replaceFile(path.c_str(), bytesOf(text)))
        return 0;
    if (os::errnoGet() == ENOSPC)
        return reporter.fail("PFR: wrote %zu bytes to Q935SHAD file Fail", text.size());
    return reporter.fail("PFR: Q935SHAD FILE Open error!");
}

int registerPasswordLine(const Reporter& reporter, const PasswordLine& line)
{
    constexpr int kAnyUserId = -1;
    constexpr int kGroupId = 1;

    if (line.text.size() < kBareLineLength)
        return reporter.fail("APFU:  password file contains short entry");
    const std::size_t colon = line.text.find(':');
    if (colon == std::string_view::npos)
        return reporter.fail("APFU:  password file entry missing :");
    const std::size_t padding = line.text.find('=', colon);
    if (padding == std::string_view::npos)
        return reporter.fail("APFU:  password file entry missing =");
    const std::string salt(line.text.substr(padding + 1, kSaltTextLength));
    if (std::min(salt.size(), salt.find_first_of(":\n")) < kSaltTextLength)
        return reporter.fail("APFU:  password file entry contains short salt value");

    const std::string name(line.name);
    const std::string hash(line.text.substr(colon + 1, padding - colon));
    const int result = os::ipcom_auth_useradd_hash(name.c_str(), hash.c_str(), kAnyUserId, kGroupId, salt.c_str());
    if (result != os::kOk && result != os::IPCOM_ERR_DUPLICATE)
        return reporter.fail("APFU:  ipcom_auth_useradd() failed for user '%s': err:%d - abort", name.c_str(), result);
    return 0;
}

} // namespace korva
