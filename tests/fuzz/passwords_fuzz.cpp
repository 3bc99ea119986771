// The password file, as the users are registered from it and a login reads it.
#include "monitor/security/password_file.h"
#include "monitor/security/passwords.h"
#include "tests/fuzz/harness.h"
#include "tests/support/configuration.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korva::fuzz::runInTask([&] {
        static const bool configured = (korva::test::loadConfiguration(), true);
        (void)configured;
        korva::fuzz::putInput(korva::passwordFilePath(), korva::fuzz::textOf(data, size));
        korva::J685_Add_Password_File_Users();
        std::array<char, korva::kHashTextLength + korva::kSaltTextLength> credential{};
        korva::J685_Password_Get("tester", credential.data(), &credential[korva::kHashTextLength]);
    });
    return 0;
}
