/*
 * Recolours loaded sheets with the palettes of their groups and serves the results as textures.
 * During loading, the database task fills the palette database and queues a group task per loaded
 * sheet; each of those stores recoloured images in the registry under a key of file, group and
 * palette name. A texture lookup builds the same key and draws on those images, except for a
 * group's default palette, which is the plain texture. The reload works on textures instead,
 * rebuilding every swap from the current palettes without taking locks, so it must not overlap
 * with the loader threads.
 */
#include "resources/ResourceManager.h"

#include "base/Log.h"
#include "resources/AssetCatalogue.h"
#include "resources/PaletteDatabase.h"
#include "resources/ResourceManagerRegistry.h"

using namespace resourceregistry;

// ---------------------------------------------------------------------------------------------------------
// Palette swaps

namespace {

// Recolours the image of file with one palette of the group and stores it under the swap key.
bool paletteSwap(const std::string& file, const PaletteDatabase::PaletteGroup& group, const std::string& paletteName)
{
    const char* const origin = "ResourceManager::processPaletteSwap";
    Registry& r = reg();
    // The lookup and the reload build this key from the group name they were given, so it must
    // equal group.name for them to find the swap.
    const std::string key = file + group.name + paletteName;
    auto copy = std::make_unique<ImageRecord>();
    {
        // The image is copied under the lock and recoloured after its release, so the other loader
        // threads are not held up and the stored original keeps its colours for the next palette.
        std::lock_guard<std::mutex> guard(lockOf(LOCK_IMAGES));
        const ImageRecord* record = find(r.images, file);
        if (record == nullptr) {
            LOG(L_ERROR) << origin << ": could not find image \"" << file << "\"";
            return false;
        }
        *copy = *record;
    }
    auto palette = group.palettes.find(paletteName);
    if (palette == group.palettes.end()
        || !palette->second.generatePaletteSwap(copy->image, group.defaultPalette, -1)) {
        LOG(L_ERROR) << origin << ": failed to generate palette swap \"" << file << "\"->\""
                     << group.defaultPalette.name << "\"->\"" << paletteName << "\"";
        return false;
    }
    std::lock_guard<std::mutex> guard(lockOf(LOCK_PALETTE_IMAGES));
    r.paletteImages.try_emplace(key, std::move(copy)); // an existing swap keeps its first image
    return true;
}

// A copy of a palette group, taken under the palette-database lock while loading runs.
PaletteDatabase::PaletteGroup copyPaletteGroup(const std::string& name)
{
    // Declared outside the if so that a lock taken there lasts until the returned copy has been
    // made.
    std::unique_lock<std::mutex> guard;
    if (isLoading())
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_PALETTE_DATABASE));
    return PaletteDatabase::getPaletteGroup(name);
}

} // namespace

// Makes the swaps of one sheet, or of all the group's sheets when sheet is empty. The first
// failure ends the task; swaps stored before it stay, and running the task again keeps them.
bool ResourceManager::runPaletteGroupTask(const std::string& groupName, const std::string& sheet)
{
    const PaletteDatabase::PaletteGroup group = copyPaletteGroup(groupName);
    for (const std::string& file : group.textureNames) {
        if (!sheet.empty() && file != sheet)
            continue;
        for (const auto& entry : group.palettes) {
            if (!paletteSwap(file, group, entry.first))
                return false;
        }
    }
    return true;
}

void ResourceManager::runPaletteDatabaseTask()
{
    // One task a sheet of each group: the loader threads share the swaps of a big group between them.
    // Only sheets the game loads are swapped: a name the game does not have would only be retried and given up.
    std::vector<AssetTask> tasks;
    // Counts pairs of group and sheet: a missing sheet named by two groups counts as 2.
    std::size_t unknown = 0;
    std::string firstUnknown;
    {
        // copyPaletteGroup must not be called in this block: while loading runs it locks the same
        // mutex, which is not recursive.
        std::lock_guard<std::mutex> guard(lockOf(LOCK_PALETTE_DATABASE));
        PaletteDatabase::initialize();
        const Registry& r = reg();
        for (const std::string& group : PaletteDatabase::getPaletteGroupNames()) {
            for (const std::string& sheet : PaletteDatabase::getPaletteGroup(group).textureNames) {
                // A group of 3 sheets, one of them not loaded, yields 2 tasks; with 4 palettes
                // each task makes 4 swaps.
                if (r.sheetsToLoad.count(sheet) == 0) {
                    if (unknown++ == 0)
                        firstUnknown = sheet;
                    continue;
                }
                tasks.push_back(AssetTask { ResourceTask::PALETTE_GROUP, group, sheet, 0.0f, 1.0f });
            }
        }
    }
    if (unknown != 0)
        LOG(L_WARNING) << "ResourceManager::runPaletteDatabaseTask: left out the palette swaps of " << unknown
                       << " sheets the game does not load (the first \"" << firstUnknown << "\")";
    // Queued only after the palette-database lock is released, so it is never held while queueTask
    // runs.
    for (const AssetTask& task : tasks)
        queueTask(task);
}

// The palette lock is already released when paletteSwap takes the image lock, so the two do not
// nest here.
bool ResourceManager::processPaletteSwap(const std::string& file, const std::string& group, const std::string& palette)
{
    return paletteSwap(file, copyPaletteGroup(group), palette);
}

sf::Texture* ResourceManager::getTextureAltPalette(
    const std::string& fileName, const std::string& paletteGroup, const std::string& paletteName)
{
    // The group is needed only for the name of its default palette.
    const PaletteDatabase::PaletteGroup group = copyPaletteGroup(paletteGroup);
    if (paletteName == group.defaultPalette.name)
        return getTexture(fileName, false);
    Registry& r = reg();
    return lookUpTexture(fileName + paletteGroup + paletteName, r.paletteTextures, LOCK_PALETTE_TEXTURES,
        r.paletteImages, LOCK_PALETTE_IMAGES, true, "ResourceManager::getTextureAltPalette");
}

// Needs the graphics context, since it reads textures back and uploads new ones. A failed swap is
// logged and skipped, and the others are still made.
void ResourceManager::reloadAllTexturePaletteSwaps()
{
    const char* const origin = "ResourceManager::reloadAllTexturePaletteSwaps";
    Registry& r = reg();
    for (const std::string& groupName : PaletteDatabase::getPaletteGroupNames()) {
        const PaletteDatabase::PaletteGroup group = PaletteDatabase::getPaletteGroup(groupName);
        for (const std::string& file : group.textureNames) {
            for (const auto& [paletteName, palette] : group.palettes) {
                if (paletteName == group.defaultPalette.name)
                    continue;
                const std::string key = file + groupName + paletteName;
                // A sheet that was not drawn yet has no texture: it is uploaded from its image now, so that
                // its swaps are made from the new palettes too.
                sf::Texture* plain = find(r.textures, file);
                if (plain == nullptr) {
                    if (const ImageRecord* record = find(r.images, file))
                        plain = uploadTexture(file, *record, r.textures);
                }
                if (plain == nullptr) {
                    LOG(L_ERROR) << origin << ": could not find texture \"" << file << "\"!";
                    continue;
                }
                // Read back anew for each palette, because generatePaletteSwap recolours the image
                // in place and has to start from the default colours.
                sf::Image image = plain->copyToImage();
                sf::Texture* swapped = find(r.paletteTextures, key);
                // Runs before the texture is touched, so a failure here leaves an existing swap
                // with its old colours.
                if (!palette.generatePaletteSwap(image, group.defaultPalette, -1)) {
                    LOG(L_ERROR) << origin
                                 << (swapped != nullptr
                                            ? ": failed to generate updated palette swap! paletteSwapFileName="
                                            : ": failed to generate new palette swap! paletteSwapFileName=")
                                 << key;
                    continue;
                }
                if (swapped != nullptr) {
                    // The same texture object, so that every sprite holding it shows the new colours.
                    if (!swapped->loadFromImage(image)) {
                        LOG(L_ERROR) << origin
                                     << ": failed to re-load palette swap into memory! paletteSwapFileName=" << key;
                    }
                    continue;
                }
                auto texture = std::make_unique<sf::Texture>();
                if (!texture->loadFromImage(image)) {
                    LOG(L_ERROR) << origin
                                 << ": failed to load new palette swap into memory! paletteSwapFileName=" << key;
                    continue;
                }
                // From here on a lookup of this key finds the new texture and has no need of the
                // stored swap image, which keeps the earlier colours.
                r.paletteTextures[key] = std::move(texture);
            }
        }
    }
}
