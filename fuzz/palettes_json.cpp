// Loads a "palettes.json" holding the fuzzer's bytes: whatever the file holds, loading must not fail
// unsafely, a refused file must leave the database as it was, and a loaded one must save and read back to
// the same groups.
#include "core/Log.h"
#include "resources/PaletteDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// Runs in a working folder of our own; the caller's folder is restored after each input (libFuzzer reads
// its corpus by relative paths).
class WorkFolder {
public:
    WorkFolder()
        : previous_(std::filesystem::current_path())
    {
        static const std::filesystem::path folder = [] {
            Log::reportingLevel = -1; // nothing to write to: the logger is not initialised here
            auto path
                = std::filesystem::temp_directory_path() / ("tarnvel-fuzz-palettes-json-" + std::to_string(getpid()));
            std::filesystem::create_directories(path);
            return path;
        }();
        std::filesystem::current_path(folder);
    }
    ~WorkFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

bool sameGroups()
{
    // Compares the database against itself after a save and a load.
    std::vector<PaletteDatabase::PaletteGroup> before;
    for (const std::string& name : PaletteDatabase::getPaletteGroupNames())
        before.push_back(PaletteDatabase::getPaletteGroup(name));
    if (!PaletteDatabase::saveScripts()) {
        return false;
    }
    PaletteDatabase::clear();
    if (!PaletteDatabase::loadScripts() || PaletteDatabase::getPaletteGroupNames().size() != before.size())
        return false;
    for (const PaletteDatabase::PaletteGroup& group : before) {
        const PaletteDatabase::PaletteGroup loaded = PaletteDatabase::getPaletteGroup(group.name);
        if (loaded.name != group.name || loaded.textureNames != group.textureNames
            || loaded.defaultPalette.name != group.defaultPalette.name
            || loaded.defaultPalette.colors != group.defaultPalette.colors
            || loaded.palettes.size() != group.palettes.size())
            return false;
        for (const auto& [name, palette] : group.palettes) {
            auto it = loaded.palettes.find(name);
            if (it == loaded.palettes.end() || it->second.colors != palette.colors)
                return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorkFolder work;
    {
        std::ofstream out("palettes.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A marker group that a refused file must leave in place.
    PaletteDatabase::clear();
    PaletteDatabase::PaletteGroup marker;
    marker.name = "\x01marker";
    PaletteDatabase::setPaletteGroup(marker);

    if (!PaletteDatabase::loadScripts()) {
        if (PaletteDatabase::getPaletteGroupNames() != std::vector<std::string> { marker.name })
            std::abort();
        return 0;
    }
    if (!sameGroups())
        std::abort();
    PaletteDatabase::clear();
    return 0;
}
