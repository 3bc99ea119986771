#include "monitor/configuration/config_image.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/image_check.h"
#include "foundation/config/loading.h"
#include "foundation/config/startup.h"
#include "foundation/database/regions.h"
#include "foundation/support/file.h"
#include "foundation/support/guards.h"

#include <algorithm>

namespace korva {
namespace {

constexpr std::size_t kConfigSize = kConfigEnd - kConfigBase;

template <typename Header>
const Header& headerOf(const ConfigImage& image)
{
    return *reinterpret_cast<const Header*>(image.bytes().data());
}

} // namespace

bool ConfigImage::write(std::uint32_t address, std::span<const std::uint8_t> data)
{
    const std::size_t offset = address - kConfigBase;
    if (!extendTo(offset + data.size()))
        return false;
    std::ranges::copy(data, storage_.data() + offset);
    return true;
}

bool ConfigImage::extendTo(std::size_t size)
{
    if (size > kConfigSize)
        return false;
    if (size > storage_.size()) {
        // The new buffer comes zeroed.
        Buffer larger(std::min(2 * size, kConfigSize));
        if (!larger)
            return false;
        std::ranges::copy(bytes(), larger.data());
        storage_ = std::move(larger);
    }
    size_ = std::max(size_, size);
    return true;
}

std::optional<ConfigImage> readBinaryImage(const char* path)
{
    auto content = readFile(path, kConfigSize);
    if (!content)
        return std::nullopt;
    return ConfigImage(std::move(*content));
}

bool isLoadable(const ConfigImage& image)
{
    if (checkConfigImage(image.bytes(), ImageKind::built) != ImageFault::none)
        return false;
    // Post-processing fails for a single partition without any table.
    return headerOf<HeaderStart>(image).dbase_anchor ||
           imageType(image.bytes(), ImageKind::built) == ConfigType::multiPartition;
}

void installImage(const ConfigImage& image)
{
    auto* memory = fromAddress<std::uint8_t>(kConfigBase);
    std::fill(std::ranges::copy(image.bytes(), memory).out, memory + kConfigSize, 0);
}

int J685_PostProcessConfig(int verbose)
{
    if (cfg_SetConfigType() != 0)
        return -1;
    cfg_CheckConfigType();
    cfg_ResetNvramBlock();
    cfg_InitMultiNode();
    if (cfg_AdjustTableAddrs() != 0)
        return -1;
    return cfg_GenerateTableCSum(verbose) == 0 ? 0 : -1;
}

int postProcessDump()
{
    if (cfg_SetConfigAsType() != 0)
        return -1;
    cfg_CheckConfigType();
    cfg_InitMultiNode();
    dbmr_clean();
    return 0;
}

int J685_srecFileLoad(const char* path, const char* endLine, int* endLineSeen, int skipPostProcessing)
{
    const auto image = readSRecordImage(path, endLine, endLineSeen);
    if (!image)
        return -1;
    if (image->bytes().empty() && skipPostProcessing)
        return 0;
    if (!skipPostProcessing && !isLoadable(*image))
        return -1;

    const DeletionDeferred completes;
    installImage(*image);
    return skipPostProcessing ? 0 : J685_PostProcessConfig(endLine ? 0 : 1);
}

} // namespace korva
