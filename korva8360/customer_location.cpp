#include "korva8360/customer_location.h"

#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "os/files.h"

namespace korva {
namespace {

constexpr std::string_view kLocationFileContent = "CustomerFiles='/user'\n\n";

bool markedAsUser()
{
    if (!File::forReading(korvaCustomerFileLocFileName))
        return static_cast<bool>(File::forReading(korvaCustomerFileLocFileName_ALT));
    if (korvaValidateUserVolume())
        return true;

    os::unlink(korvaCustomerFileLocFileName);
    os::commit(korvaTffsVolumeName);
    return false;
}

/// Only the file's presence counts. So it is never removed on the way, and a torn or short write does no harm.
bool writeLocationFile(const char* path)
{
    os::errnoSet(0);
    File file = File::forWriting(path);
    if (!file) {
        os::printf("ERROR: Could not create Customer File location file '%s' (errno:%s)\n", path, errorText());
        return false;
    }
    std::ignore = file.write(kLocationFileContent);
    file.close();
    os::commit(path);
    return true;
}

} // namespace

const char* korvaCustomerLoc = nullptr;
const char*& aeCustomerLoc = korvaCustomerLoc;

const char* customerLocation()
{
    if (korvaCustomerLoc != korvaTffsVolumeName && korvaCustomerLoc != korvaUserVolumeName)
        korvaCustomerLoc = markedAsUser() ? korvaUserVolumeName : korvaTffsVolumeName;
    return korvaCustomerLoc;
}

std::string customerPath(const char* name)
{
    std::string_view file = name ? name : "";
    if (file.starts_with('/'))
        file.remove_prefix(1);

    std::string path = joinPath(customerLocation(), file).substr(0, kCustomerPathSize - 1);
    if (path.ends_with('/'))
        path.pop_back();
    return path;
}

char* korvaGetDir(char* buffer, const char* name)
{
    const std::string path = customerPath(name);
    if (buffer)
        setText({buffer, path.size() + 1}, path);
    return buffer;
}

char* aeGetDir(char* buffer, const char* name)
{
    return korvaGetDir(buffer, name);
}

int korvaCusFileLoc_Create()
{
    // The one on /user comes first: it alone outlasts a reformatting of /tffs0.
    const bool written =
        writeLocationFile(korvaCustomerFileLocFileName_ALT) && writeLocationFile(korvaCustomerFileLocFileName);
    return written ? 0 : -1;
}

int aeCusFileLoc_Create()
{
    return korvaCusFileLoc_Create();
}

int korvaCusFileLoc_Delete()
{
    for (const char* path : {korvaCustomerFileLocFileName, korvaCustomerFileLocFileName_ALT}) {
        os::unlink(path);
        os::commit(path);
    }
    return 0;
}

int aeCusFileLoc_Delete()
{
    return korvaCusFileLoc_Delete();
}

bool setCustomerLocation(const char* volume)
{
    const bool toUser = std::string_view(volume) == korvaUserVolumeName;
    if (toUser)
        korvaCusFileLoc_Create();
    else
        korvaCusFileLoc_Delete();

    // One file is enough, which lets the customer's files be rescued from a /tffs0 that takes no more writes.
    const bool marked = fileExists(korvaCustomerFileLocFileName_ALT) || fileExists(korvaCustomerFileLocFileName);
    if (marked != toUser)
        return false;
    korvaCustomerLoc = toUser ? korvaUserVolumeName : korvaTffsVolumeName;
    return true;
}

} // namespace korva
