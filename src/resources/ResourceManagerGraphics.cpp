/*
 * Serves textures, images, shaders and fonts by name from the shared registry, and makes some of
 * them on first request. A texture request tries the texture map, then the loaded images, from
 * which uploadTexture makes a texture and stores it, so that the next request ends at the first
 * step. Mask and outline requests call makeWantedRendition first and then take the same route
 * through their own maps. processImage lays a sheet's frames into a padded copy, filed under "@"
 * plus the name, which getTexture finds by that prefix. The locks taken here are taken only while
 * isLoading() is true.
 */
#include "resources/ResourceManager.h"

#include "base/Log.h"
#include "resources/ResourceManagerRegistry.h"

#include <algorithm>

using namespace resourceregistry;

namespace resourceregistry {

// Steps 2 to 5 of the texture lookups: the texture if it exists, else one uploaded from the loaded image,
// else null (with an ERROR line once loading has finished). While loading runs, the texture-map lock is
// taken before the image-map lock: the same order as the repeated-texture task.
sf::Texture* lookUpTexture(const std::string& key, TextureMap& textures, int textureLock, const ImageMap& images,
    int imageLock, bool lockTextureMap, const char* origin)
{
    // Read once, so that both locks and the error line go by the same answer even if loading ends
    // during the lookup.
    const bool loading = isLoading();
    std::unique_lock<std::mutex> textureGuard;
    // A caller that already holds this lock must pass lockTextureMap as false: a std::mutex cannot
    // be locked twice by one thread.
    if (loading && lockTextureMap)
        textureGuard = std::unique_lock<std::mutex>(lockOf(textureLock));
    if (sf::Texture* texture = find(textures, key))
        return texture;
    std::unique_lock<std::mutex> imageGuard;
    if (loading)
        imageGuard = std::unique_lock<std::mutex>(lockOf(imageLock));
    // Both guards are still held during the upload, because uploadTexture inserts into the map
    // without locking it.
    if (const ImageRecord* record = find(images, key))
        return ResourceManager::uploadTexture(key, *record, textures);
    // A miss during loading stays silent, since the image may still arrive; the caller gets null
    // and can ask again.
    if (!loading) {
        LOG(L_ERROR) << origin << ": Unable to get texture: \"" << key << "\"";
    }
    return nullptr;
}

} // namespace resourceregistry

namespace {

// The most frames one incremental processImage call lays. A sheet of 40 frames takes three calls,
// which return 24, 8 and 0.
constexpr int INCREMENTAL_FRAMES = 16;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Textures

sf::Texture* ResourceManager::getTexture(const std::string& name, bool skipTextureMapLock)
{
    Registry& r = reg();
    // Padded sheets have no image to fall back on: until processImage has created one, the result
    // is null, without an error line.
    if (!name.empty() && name[0] == '@') {
        return find(r.paddedTextures, name);
    }
    return lookUpTexture(
        name, r.textures, LOCK_TEXTURES, r.images, LOCK_IMAGES, !skipTextureMapLock, "ResourceManager::getTexture");
}

sf::Texture* ResourceManager::getTextureMask(const std::string& name)
{
    Registry& r = reg();
    // Has to come before the lookup, which sees only what the mask maps hold at that moment.
    makeWantedRendition(name, RENDITION_MASK);
    return lookUpTexture(name, r.maskTextures, LOCK_MASK_TEXTURES, r.maskImages, LOCK_MASK_IMAGES, true,
        "ResourceManager::getTextureMask");
}

sf::Texture* ResourceManager::getTextureOutlineMask(const std::string& name)
{
    Registry& r = reg();
    makeWantedRendition(name, RENDITION_OUTLINE);
    return lookUpTexture(name, r.outlineTextures, LOCK_OUTLINE_TEXTURES, r.outlineImages, LOCK_OUTLINE_IMAGES, true,
        "ResourceManager::getTextureOutlineMask");
}

// The map owns the texture and the caller gets a plain pointer. A failed upload leaves no entry
// behind, so a later lookup tries again.
sf::Texture* ResourceManager::uploadTexture(const std::string& name, const ImageRecord& record, TextureMap& map)
{
    const char* const origin = "ResourceManager::uploadTexture";
    auto texture = std::make_unique<sf::Texture>();
    if (!texture->loadFromImage(record.image)) {
        LOG(L_ERROR) << origin << ": failed to upload image '" << name << "' to the GPU!";
        return nullptr;
    }
    if (record.repeated)
        texture->setRepeated(true);
    if (record.smooth)
        texture->setSmooth(true);
    // An existing texture wins and the new one is dropped, so pointers handed out earlier stay
    // valid. An entry that holds null is filled.
    auto [it, inserted] = map.try_emplace(name);
    if (!inserted && it->second) {
        LOG(L_ERROR) << origin << ": texture '" << name << "' was already uploaded!!!";
        return it->second.get();
    }
    it->second = std::move(texture);
    return it->second.get();
}

// Returns the number of frames still to lay (0 when the sheet is complete), -1 for a missing
// source or a frame size that does not fit, and -2 when the padded texture cannot be created.
// Progress lives in the entry, so the same entry must be passed until the result is 0.
int ResourceManager::processImage(const std::string& name, PostProcessingEntry& entry, bool incremental)
{
    const char* const origin = "ResourceManager::processImage";
    Registry& r = reg();
    const std::string key = "@" + name;
    sf::Texture* padded = entry.texture != nullptr ? entry.texture : find(r.paddedTextures, key);

    // The pixels come from the loaded image; a sheet drawn already has its texture made from it.
    const ImageRecord* source = find(r.images, name);
    if (source == nullptr || getTexture(name, true) == nullptr) {
        LOG(L_ERROR) << origin << ": failed to get preTexture for \"" << name << "\"";
        return -1;
    }
    const int w = entry.frameWidth;
    const int h = entry.frameHeight;
    const sf::Vector2u size = source->image.getSize();
    // Also guards the arithmetic below: a zero size would divide by zero, and a frame larger than
    // the sheet would give zero columns or rows.
    if (w <= 0 || h <= 0 || static_cast<unsigned>(w) > size.x || static_cast<unsigned>(h) > size.y) {
        LOG(L_ERROR) << origin << ": frame size " << w << " x " << h << " does not fit the sheet \"" << name << "\" ("
                     << size.x << " x " << size.y << ")";
        return -1;
    }
    // A remainder is ignored: a sheet 100 wide with frames of 32 has 3 columns, and its padded
    // copy is 3 * 34 = 102 wide.
    const int columns = static_cast<int>(size.x) / w;
    const int rows = static_cast<int>(size.y) / h;
    const unsigned width = static_cast<unsigned>((w + 2) * columns);
    const unsigned height = static_cast<unsigned>(rows * (h + 2));

    if (padded == nullptr) {
        LOG(L_INFO) << origin << ": creating new RenderTexture for \"" << key << "\"";
        auto created = std::make_unique<sf::Texture>();
        if (!created->create(width, height)) {
            LOG(L_ERROR) << origin << ": Failed to create RenderTexture(" << width << ", " << height << ").";
            return -2;
        }
        padded = created.get();
        r.paddedTextures[key] = std::move(created);
    }
    entry.texture = padded;
    // The padded sheet starts transparent; each frame is laid into its cell with a one-pixel border that repeats
    // the frame's edge pixels, the way blending the frame over a cleared target would lay it (colours times
    // their alpha), so that a filtered or rounded lookup at a cell's edge never reads the next frame.
    if (entry.pixels.size() != std::size_t(width) * height * 4)
        entry.pixels.assign(std::size_t(width) * height * 4, 0);
    const sf::Uint8* in = source->image.getPixelsPtr();
    const auto lay = [&](int sx, int sy, int dx, int dy) {
        const sf::Uint8* from = in + 4 * (std::size_t(sy) * size.x + static_cast<std::size_t>(sx));
        sf::Uint8* to = entry.pixels.data() + 4 * (std::size_t(dy) * width + static_cast<std::size_t>(dx));
        const unsigned alpha = from[3];
        // Adding 127 rounds to the nearest value: colour 101 at alpha 128 gives 13055 / 255 = 51,
        // where plain division would give 50. Alpha 255 leaves the colour unchanged.
        for (int c = 0; c < 3; ++c)
            to[c] = static_cast<sf::Uint8>((from[c] * alpha + 127) / 255);
        to[3] = from[3];
    };
    const int total = columns * rows;
    int doneThisCall = 0;
    while (entry.framesDone < total && !(incremental && doneThisCall >= INCREMENTAL_FRAMES)) {
        // Frames run row by row. With 3 columns of 32 x 32 frames, frame 7 is row 2, column 1:
        // read from (32, 64), laid into the cell at (34, 68).
        const int row = entry.framesDone / columns;
        const int column = entry.framesDone % columns;
        const int sx = column * w, sy = row * h;
        const int dx = column * (w + 2), dy = row * (h + 2);
        // Runs one pixel past the frame on both sides, and the clamp turns those into edge reads:
        // for h = 32, y = -1 reads row 0 and y = 32 reads row 31, filling all 34 rows of the cell.
        for (int y = -1; y <= h; ++y) {
            const int fromY = sy + std::clamp(y, 0, h - 1);
            for (int x = -1; x <= w; ++x)
                lay(sx + std::clamp(x, 0, w - 1), fromY, dx + 1 + x, dy + 1 + y);
        }
        ++entry.framesDone;
        ++doneThisCall;
    }
    padded->update(entry.pixels.data());
    if (entry.framesDone >= total)
        std::vector<sf::Uint8>().swap(entry.pixels);
    return total - entry.framesDone;
}

const ResourceManager::ImageRecord* ResourceManager::findImage(const std::string& name)
{
    return find(reg().images, name);
}

// Lists the loaded images, so it includes names whose texture has not been uploaded yet.
std::vector<std::string> ResourceManager::getTextureNames()
{
    std::vector<std::string> names;
    names.reserve(reg().images.size());
    for (const auto& entry : reg().images)
        names.push_back(entry.first);
    return names;
}

const ResourceManager::ImageRecord* ResourceManager::findMaskImage(const std::string& name)
{
    makeWantedRendition(name, RENDITION_MASK);
    return find(reg().maskImages, name);
}

const ResourceManager::ImageRecord* ResourceManager::findOutlineImage(const std::string& name)
{
    makeWantedRendition(name, RENDITION_OUTLINE);
    return find(reg().outlineImages, name);
}

const ResourceManager::ImageRecord* ResourceManager::findPaletteImage(const std::string& key)
{
    return find(reg().paletteImages, key);
}

// ---------------------------------------------------------------------------------------------------------
// Shaders

sf::Shader* ResourceManager::getShader(const std::string& name)
{
    Registry& r = reg();
    if (sf::Shader* shader = find(r.shaders, name))
        return shader;
    // A shader loaded on demand is always loaded as a fragment shader; one of another type must be
    // in the map before it is asked for here.
    loadShader(name, sf::Shader::Fragment);
    sf::Shader* shader = find(r.shaders, name);
    if (shader == nullptr && !r.skipLoading) {
        LOG(L_ERROR) << "Failed to lazy load shader!";
    }
    return shader;
}

void ResourceManager::reloadShaders()
{
    Registry& r = reg();
    // Must be a copy: the clear below empties shaderTypes, and a reference would leave nothing to
    // reload. Callers have to fetch their shaders by name again afterwards.
    const std::map<std::string, int> loaded = r.shaderTypes;
    r.shaders.clear();
    r.shaderTypes.clear();
    for (const auto& [name, type] : loaded)
        loadShader(name, type);
}

// ---------------------------------------------------------------------------------------------------------
// Fonts

sf::Font* ResourceManager::getDefaultFont()
{
    // English and Korean text fit the pixel font; every other language needs the CJK font's glyphs. Before
    // the settings exist the game speaks English.
    const std::optional<Settings> settings = getSettings();
    const Language language = settings ? settings->language : 0;
    if (language == 0 || language == 5) {
        // Declared outside the if, so that a lock taken there lasts until find has returned.
        std::unique_lock<std::mutex> guard;
        if (isLoading())
            guard = std::unique_lock<std::mutex>(lockOf(LOCK_FONTS));
        return find(reg().fonts, "Tiny_04b.ttf");
    }
    // The fonts lock is not held on this path, which matters because getCjkFont takes it itself.
    return getCjkFont();
}

sf::Font* ResourceManager::getCjkFont()
{
    std::unique_lock<std::mutex> guard;
    if (isLoading())
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_FONTS));
    return find(reg().fonts, "NotoSansCJKkr-Regular.otf");
}

TFont* ResourceManager::getBitmapFont(const std::string& name)
{
    std::unique_lock<std::mutex> guard;
    if (isLoading())
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_BITMAP_FONTS));
    return find(reg().bitmapFonts, name);
}
