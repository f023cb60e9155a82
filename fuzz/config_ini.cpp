// Reads a "config.ini" holding the fuzzer's bytes and writes it back: whatever the file holds, loading
// must not fail unsafely, the values kept must be in range, and the saved file must read back.
#include "FuzzWorkFolder.h"
#include "base/Log.h"
#include "input/Config.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
bool inRange(const Config& c)
{
    return c.windowSizeX >= 640 && c.windowSizeY >= 360 && c.musicVolume >= 0.0f && c.musicVolume <= 100.0f
        && c.sfxVolume >= 0.0f && c.sfxVolume <= 100.0f && std::isfinite(c.viewZoom) && c.viewZoom > 0.0f
        && std::isfinite(c.gamma) && c.gamma > 0.0f && std::isfinite(c.minimapScale) && c.minimapScale > 0.0f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkFolder work("config-ini");
    std::filesystem::create_directories("config");
    FuzzWorkFolder::writeInput("config/config.ini", data, size);
    Config config;
    config.languageIndex = 0;
    if (!config.loadIni())
        return 0;
    if (!inRange(config) || !config.saveIni())
        std::abort();
    // What was saved reads back to the same settings.
    Config again;
    again.languageIndex = config.languageIndex;
    if (!again.loadIni() || again.windowSizeX != config.windowSizeX || again.gamma != config.gamma
        || again.languageIndex != config.languageIndex || again.quickSwap != config.quickSwap)
        std::abort();
    return 0;
}
