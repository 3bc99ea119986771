/*
 * Builds a configuration image from a text description and ready-made tables, copies it to
 * configuration memory and has the module accept it. Loading ends with the same steps as a
 * restart, so tests begin from the state that start-up leaves.
 */
#include "tests/support/configuration.h"

#include "foundation/config/headers.h"
#include "foundation/config/loading.h"
#include "foundation/config/startup.h"

#include <algorithm>

namespace korva::test {

using namespace korva;

make_config::Bytes configurationImage(std::string_view description, const std::vector<make_config::Table>& moreTables)
{
    make_config::Configuration configuration = make_config::parseDescription(description, KORVA_EXAMPLES);
    configuration.tables.insert(configuration.tables.end(), moreTables.begin(), moreTables.end());
    return make_config::buildImage(configuration);
}

void placeImage(const make_config::Bytes& image)
{
    std::ranges::copy(image, fromAddress<std::uint8_t>(kConfigBase));
}

void loadConfiguration(std::string_view description, const std::vector<make_config::Table>& moreTables)
{
    placeImage(configurationImage(description, moreTables));
    // The image has to be in place before the module is asked to recognise it. A refusal throws,
    // so a test cannot go on with a half-loaded configuration.
    if (cfg_SetConfigType() != 0)
        throw make_config::Error("the module does not recognise the configuration");
    cfg_ResetNvramBlock();
    if (cfg_AdjustTableAddrs() != 0 || cfg_GenerateTableCSum(0) != 0)
        throw make_config::Error("the module does not accept the tables");
    restartConfiguration();
}

void loadSampleConfiguration(std::string_view additions)
{
    // The newline keeps the additions off the include line.
    loadConfiguration("include sample.cfg\n" + std::string(additions));
}

void restartConfiguration()
{
    cfg_CheckConfigType();
    cfg_ClearNvramTrailer();
    cfg_CopyConfigToSRAM();
    cfg_InitMultiNode();
}

} // namespace korva::test
