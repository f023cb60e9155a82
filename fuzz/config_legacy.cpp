// Migrates a legacy binary settings file holding the fuzzer's bytes: every length and value read from it
// must be checked, and the file must be gone afterwards, whatever it held.
#include "FuzzWorkFolder.h"
#include "base/Log.h"
#include "input/Config.h"
#include "input/Input.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkFolder work("config-legacy");
    std::error_code ec;
    std::filesystem::remove_all("config", ec);
    FuzzWorkFolder::writeInput("tarnvel.cfg", data, size);
    Config config;
    // Start in English so that only a migrated language builds a new locale.
    config.languageIndex = 0;
    Input input;
    const bool loaded = config.load(input);
    if (std::filesystem::exists("tarnvel.cfg"))
        std::abort();
    if (loaded
        && (config.windowSizeX < 640 || config.windowSizeY < 360 || !(config.musicVolume >= 0.0f)
            || !(config.musicVolume <= 100.0f) || !(config.gamma > 0.0f)))
        std::abort();
    return 0;
}
