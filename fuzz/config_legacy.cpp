// Migrates a legacy binary settings file holding the fuzzer's bytes, as start-up does (Config::load, then
// Input::load): every length and value read from it must be checked, the file must be gone afterwards,
// whatever it held, and migrated binds must be usable after Input::load.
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
    // The legacy file is read through the binary file stream and a migration writes two settings files
    // (flushed to the disk), so the working folder goes to memory-backed storage when the machine has it.
    static const bool inMemory = [] {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec) && setenv("TMPDIR", "/dev/shm", 0) == 0;
    }();
    (void)inMemory;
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
    input.load();
    for (const InputController& c : input.controllers)
        for (int action = 0; action < ACTION_COUNT; ++action)
            if (!c.keyboardBinds[action].keyboard || c.keyboardBinds[action].key < 0
                || c.keyboardBinds[action].key >= KEY_CODE_COUNT || !c.boundActions.all())
                std::abort();
    return 0;
}
