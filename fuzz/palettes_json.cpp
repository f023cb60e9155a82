// Loads a "palettes.json" text from the fuzzer's bytes in memory: whatever it holds, loading must not fail
// unsafely, a refused text must leave the database as it was, and a loaded one must keep within the database's
// limits and write and read back to the same groups, and then to the same bytes.
#include "base/Log.h"
#include "resources/PaletteDatabase.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
bool sameGroups()
{
    // Compares the database against itself after writing and reading back its text.
    std::vector<PaletteDatabase::PaletteGroup> before;
    for (const std::string& name : PaletteDatabase::getPaletteGroupNames())
        before.push_back(PaletteDatabase::getPaletteGroup(name));
    const std::string text = PaletteDatabase::scriptsText();
    PaletteDatabase::clear();
    if (!PaletteDatabase::loadScriptsFromText(text) || PaletteDatabase::getPaletteGroupNames().size() != before.size())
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
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    // A marker group that a refused text must leave in place.
    PaletteDatabase::clear();
    PaletteDatabase::PaletteGroup marker;
    marker.name = "\x01marker";
    PaletteDatabase::setPaletteGroup(marker);

    if (!PaletteDatabase::loadScriptsFromText(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (PaletteDatabase::getPaletteGroupNames() != std::vector<std::string> { marker.name })
            std::abort();
        return 0;
    }
    // What was kept stays within the limits, each sheet named once in the whole database.
    std::vector<std::string> sheets;
    for (const std::string& name : PaletteDatabase::getPaletteGroupNames()) {
        const PaletteDatabase::PaletteGroup group = PaletteDatabase::getPaletteGroup(name);
        if (group.palettes.size() + 1 > PaletteDatabase::MAX_PALETTES_PER_GROUP
            || group.defaultPalette.colors.size() > PaletteDatabase::MAX_COLORS_PER_PALETTE)
            std::abort();
        for (const auto& [paletteName, palette] : group.palettes)
            if (palette.colors.size() > PaletteDatabase::MAX_COLORS_PER_PALETTE)
                std::abort();
        sheets.insert(sheets.end(), group.textureNames.begin(), group.textureNames.end());
    }
    std::sort(sheets.begin(), sheets.end());
    if (std::adjacent_find(sheets.begin(), sheets.end()) != sheets.end())
        std::abort();
    // What the database writes it reads back to the same groups, and writes again byte for byte.
    const std::string written = PaletteDatabase::scriptsText();
    if (!sameGroups() || PaletteDatabase::scriptsText() != written)
        std::abort();
    PaletteDatabase::clear();
    return 0;
}
