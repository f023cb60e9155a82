// Reads a "config.ini" holding the fuzzer's bytes and writes it back, in memory through the same parser,
// reader and writer the settings file uses: whatever the file holds, loading must not fail unsafely, the
// values kept must be in range, and what is saved must read back to the same settings.
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Log.h"
#include "input/Config.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    IniFile ini;
    std::string error;
    if (!ini.parse(std::string_view(reinterpret_cast<const char*>(data), size), "config.ini", error))
        return 0;
    // Start in the file's language (English when it names none), so that no message catalogue is built:
    // installing one is slow and is not what this reads.
    const int32_t language = getLanguageIndex(ini.getString("game", "language", "en"));
    Config config;
    config.languageIndex = language >= 0 ? language : 0;
    config.applyIni(ini);
    if (!inRange(config))
        std::abort();

    IniFile saved;
    config.writeIni(saved);
    std::string text;
    IniFile reread;
    if (!saved.render(text, "config.ini", error) || !reread.parse(text, "config.ini", error))
        std::abort();
    Config again;
    again.languageIndex = config.languageIndex;
    again.applyIni(reread);
    if (again.windowSizeX != config.windowSizeX || again.windowSizeY != config.windowSizeY
        || again.gamma != config.gamma || again.musicVolume != config.musicVolume || again.viewZoom != config.viewZoom
        || again.languageIndex != config.languageIndex || again.quickCast != config.quickCast
        || again.quickSwap != config.quickSwap)
        std::abort();
    return 0;
}
