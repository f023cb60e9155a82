// Migrates a legacy binary settings file holding the fuzzer's bytes: every length and value read from it
// must be checked, and the file must be gone afterwards, whatever it held.
#include "core/Log.h"
#include "input/Config.h"
#include "input/Input.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// Runs in a working folder of our own, so that the settings files land there; the caller's folder is
// restored after each input (libFuzzer reads its corpus by relative paths).
class WorkFolder {
public:
    WorkFolder()
        : previous_(std::filesystem::current_path())
    {
        static const std::filesystem::path folder = [] {
            Log::reportingLevel = -1; // nothing to write to: the logger is not initialised here
            auto path
                = std::filesystem::temp_directory_path() / ("tarnvel-fuzz-config-legacy-" + std::to_string(getpid()));
            std::filesystem::create_directories(path / "config");
            return path;
        }();
        std::filesystem::current_path(folder);
    }
    ~WorkFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorkFolder work;
    std::error_code ec;
    std::filesystem::remove_all("config", ec);
    {
        std::ofstream out("tarnvel.cfg", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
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
