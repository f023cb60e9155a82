// Loads a "palettes.json" holding the fuzzer's bytes: whatever the file holds, loading must not fail
// unsafely, a refused file must leave the database as it was, and a loaded one must save and read back to
// the same groups.
#include "FuzzWorkFolder.h"
#include "base/Log.h"
#include "resources/PaletteDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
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
    FuzzWorkFolder work("palettes-json");
    FuzzWorkFolder::writeInput("palettes.json", data, size);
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
