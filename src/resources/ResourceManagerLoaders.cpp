#include "resources/ResourceManager.h"

#include "base/Log.h"
#include "resources/ResourceManagerRegistry.h"
#include "resources/gfx/PngDecoder.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

using namespace resourceregistry;

namespace {

// The pixels of a rendition are worked out here before the image copies them: one buffer per loader thread,
// kept for the next image, so the thousands of renditions made at start-up do not each take (and fault in)
// fresh memory.
std::vector<sf::Uint8>& renditionScratch()
{
    thread_local std::vector<sf::Uint8> scratch;
    return scratch;
}

// Reads a whole regular file in one go; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& contents)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec); // fails for a folder
    if (ec || size > static_cast<std::uintmax_t>(std::numeric_limits<std::streamsize>::max()))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    contents.assign(static_cast<std::size_t>(size), '\0');
    file.read(contents.data(), static_cast<std::streamsize>(size));
    contents.resize(static_cast<std::size_t>(file.gcount())); // a file that shrank meanwhile: what it held
    return !file.bad();
}

} // namespace

namespace resourceregistry {

// The outline rendition, made into result: opaque-ish pure black pixels become white with their alpha,
// everything else clear.
void outlineRendition(const sf::Image& source, sf::Image& result)
{
    const sf::Vector2u size = source.getSize();
    if (size.x == 0 || size.y == 0)
        return;
    const sf::Uint8* in = source.getPixelsPtr();
    std::vector<sf::Uint8>& out = renditionScratch();
    out.assign(static_cast<std::size_t>(size.x) * size.y * 4, 0);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        if (in[i + 3] != 0 && in[i] == 0 && in[i + 1] == 0 && in[i + 2] == 0) {
            out[i] = out[i + 1] = out[i + 2] = 255;
            out[i + 3] = in[i + 3];
        }
    }
    result.create(size.x, size.y, out.data());
}

// The mask rendition, made into result: every visible pixel becomes white with its alpha; clear pixels stay
// as they are.
void maskRendition(const sf::Image& source, sf::Image& result)
{
    const sf::Vector2u size = source.getSize();
    if (size.x == 0 || size.y == 0)
        return;
    const sf::Uint8* in = source.getPixelsPtr();
    std::vector<sf::Uint8>& out = renditionScratch();
    out.assign(in, in + static_cast<std::size_t>(size.x) * size.y * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        if (out[i + 3] != 0)
            out[i] = out[i + 1] = out[i + 2] = 255;
    }
    result.create(size.x, size.y, out.data());
}

// Stores a record; a name already present keeps its record object, which takes the new pixels and flags.
void storeRecord(ImageMap& map, const std::string& name, std::unique_ptr<ImageRecord> record)
{
    std::unique_ptr<ImageRecord>& slot = map[name];
    if (slot)
        *slot = std::move(*record);
    else
        slot = std::move(record);
}

// Makes the mask or the outline rendition of a loaded image that asked for it and has not had it yet.
void makeWantedRendition(const std::string& name, std::uint8_t which)
{
    Registry& r = reg();
    const bool loading = isLoading();
    std::unique_lock<std::mutex> imageGuard;
    if (loading)
        imageGuard = std::unique_lock<std::mutex>(lockOf(LOCK_IMAGES));
    auto wanted = r.renditionsWanted.find(name);
    if (wanted == r.renditionsWanted.end() || (wanted->second & which) == 0)
        return;
    const ImageRecord* source = find(r.images, name);
    if (source == nullptr)
        return;
    auto made = std::make_unique<ImageRecord>();
    made->smooth = source->smooth;
    (which == RENDITION_MASK ? maskRendition : outlineRendition)(source->image, made->image);
    wanted->second = static_cast<std::uint8_t>(wanted->second & ~which);
    if (wanted->second == 0)
        r.renditionsWanted.erase(wanted);
    const int lock = which == RENDITION_MASK ? LOCK_MASK_IMAGES : LOCK_OUTLINE_IMAGES;
    std::unique_lock<std::mutex> renditionGuard;
    if (loading)
        renditionGuard = std::unique_lock<std::mutex>(lockOf(lock));
    storeRecord(which == RENDITION_MASK ? r.maskImages : r.outlineImages, name, std::move(made));
}

} // namespace resourceregistry

// ---------------------------------------------------------------------------------------------------------
// Loaders

bool ResourceManager::loadImage(const std::string& name, bool smooth, bool mask, bool outline)
{
    if (onlyNoting(name, CATEGORY_IMAGE))
        return true;
    auto record = std::make_unique<ImageRecord>();
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        ResourceArchive::MemoryBlock* block = archiveBlock("gfx/" + name, false, looseFile);
        if (block == nullptr && !looseFile)
            return false;
        if (block != nullptr && !decodeImage(block->data, static_cast<std::size_t>(block->size), record->image)) {
            LOG(L_ERROR) << "ResourceManager::loadImage"
                         << ": Error loading Image from ResourceBlock: " << name;
            return false;
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_IMAGE);
        std::string bytes;
        if (!readWholeFile("gfx/" + name, bytes) || !decodeImage(bytes.data(), bytes.size(), record->image)) {
            LOG(L_ERROR) << "Error loading Texture from FileSystem: " << name;
            return false;
        }
    }
    record->smooth = smooth;

    // The mask and outline renditions are made from the image when they are first looked up (most sheets are never
    // drawn as a silhouette or an outline in a session); one made before from an earlier image is made again now.
    Registry& r = reg();
    std::lock_guard<std::mutex> imageGuard(lockOf(LOCK_IMAGES));
    storeRecord(r.images, name, std::move(record));
    const ImageRecord& stored = *r.images[name];
    std::uint8_t& wanted = r.renditionsWanted[name];
    if (outline) {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_OUTLINE_IMAGES));
        if (ImageRecord* made = find(r.outlineImages, name))
            outlineRendition(stored.image, made->image);
        else
            wanted |= RENDITION_OUTLINE;
    }
    if (mask) {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_MASK_IMAGES));
        if (ImageRecord* made = find(r.maskImages, name))
            maskRendition(stored.image, made->image);
        else
            wanted |= RENDITION_MASK;
    }
    if (wanted == 0)
        r.renditionsWanted.erase(name);
    return true;
}

bool ResourceManager::loadFont(const std::string& name, bool smooth)
{
    if (onlyNoting(name, CATEGORY_FONT))
        return true;
    Registry& r = reg();
    auto alreadyLoaded = [&name] {
        LOG(L_INFO) << name << " has already been loaded! "
                    << "Ignoring request to load it again...";
    };
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_FONTS));
        if (r.fonts.count(name) != 0) {
            alreadyLoaded();
            return false;
        }
    }
    auto font = std::make_unique<sf::Font>();
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        // The font reads the block for as long as it lives; the block is kept for that reason.
        ResourceArchive::MemoryBlock* block = archiveBlock("gfx/font/" + name, true, looseFile);
        if (block == nullptr && !looseFile)
            return false;
        if (block != nullptr && !font->loadFromMemory(block->data, static_cast<std::size_t>(block->size))) {
            LOG(L_ERROR) << "Error loading font: " << name;
            return false;
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_FONT);
        if (!font->loadFromFile("gfx/font/" + name)) {
            LOG(L_ERROR) << "Error loading font: " << name;
            return false;
        }
    }
    std::lock_guard<std::mutex> guard(lockOf(LOCK_FONTS));
    if (!r.fonts.try_emplace(name, std::move(font)).second) {
        alreadyLoaded();
        return false;
    }
    r.fontSmoothing[name] = smooth;
    return true;
}

bool ResourceManager::loadSound(const std::string& name, float pitchVariation, float volumeFactor)
{
    if (onlyNoting(name, CATEGORY_SOUND))
        return true;
    auto buffer = std::make_unique<ESoundBuffer>();
    buffer->name = name;
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        ResourceArchive::MemoryBlock* block = archiveBlock("sfx/" + name, false, looseFile);
        if (block == nullptr && !looseFile)
            return false;
        if (block != nullptr && !buffer->loadFromMemory(block->data, static_cast<std::size_t>(block->size))) {
            LOG(L_ERROR) << "Error loading sound: " << name;
            return false;
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_SOUND);
        // The whole file is read first and decoded from memory: the decoder takes a sample at a time, and
        // from a file each sample is a read call of its own, which made the sounds a good part of start-up.
        std::string bytes;
        if (!readWholeFile("sfx/" + name, bytes)) {
            LOG(L_ERROR) << "Error loading sound: " << name;
            return false;
        }
        if (!buffer->loadFromMemory(bytes.data(), bytes.size())) {
            LOG(L_ERROR) << "Error loading sound: " << name;
            return false;
        }
    }
    buffer->pitchVariance = pitchVariation;
    buffer->gain = volumeFactor;

    Registry& r = reg();
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_SOUND_BUFFERS));
        if (r.soundBuffers.try_emplace(name, std::move(buffer)).second) {
            r.soundNames.push_back(name);
            return true;
        }
    }
    LOG(L_INFO) << name << " has already been loaded!";
    return false;
}

bool ResourceManager::loadMusic(const std::string& name)
{
    if (onlyNoting(name, CATEGORY_MUSIC))
        return true;
    Registry& r = reg();
    auto alreadyLoaded
        = [&name] { LOG(L_INFO) << name << " has already been loaded! Ignoring request to load it again..."; };
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC));
        if (r.music.count(name) != 0) {
            alreadyLoaded();
            return false;
        }
    }
    std::unique_ptr<EMusic> track;
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC_STREAM));
        track = std::make_unique<EMusic>();
        track->name = name;
    }
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        // The stream reads the block for as long as the track lives; the block is kept for that reason.
        ResourceArchive::MemoryBlock* block = archiveBlock("sfx/" + name, true, looseFile);
        if (block == nullptr && !looseFile)
            return false;
        if (block != nullptr) {
            std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC_STREAM));
            if (!track->openTrackFromMemory(block->data, static_cast<std::size_t>(block->size))) {
                LOG(L_ERROR) << "Error loading music: " << name;
                return false;
            }
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_MUSIC);
        std::unique_lock<std::mutex> guard(lockOf(LOCK_MUSIC_STREAM));
        if (!track->openTrackFromFile("sfx/" + name)) {
            guard.unlock();
            LOG(L_ERROR) << "Error loading music: " << name;
            return false;
        }
    }
    track->setLoop(true);
    EMusic::setVolume(track.get(), musicVolume.load());

    std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC));
    if (!r.music.try_emplace(name, std::move(track)).second) {
        alreadyLoaded();
        return false;
    }
    return true;
}

void ResourceManager::loadTFont(const std::string& name, const sf::Image& image, int32_t spacing)
{
    const char* const origin = "ResourceManager::loadTFont";
    Registry& r = reg();
    TFont* existing = nullptr;
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_BITMAP_FONTS));
        existing = find(r.bitmapFonts, name);
    }
    if (existing != nullptr) {
        existing->loadFromImage(name, image, spacing);
        if (!existing->isLoaded()) {
            LOG(L_WARNING) << origin << ": failed to reload TFont " << name;
        }
        return;
    }
    auto font = std::make_unique<TFont>();
    font->loadFromImage(name, image, spacing);
    if (!font->isLoaded()) {
        LOG(L_ERROR) << origin << ": failed to load TFont " << name;
        return;
    }
    std::lock_guard<std::mutex> guard(lockOf(LOCK_BITMAP_FONTS));
    r.bitmapFonts.try_emplace(name, std::move(font));
}

bool ResourceManager::loadShader(const std::string& name, int type)
{
    if (onlyNoting(name, CATEGORY_SHADER))
        return true;
    const char* const origin = "ResourceManager::loadShader";
    LOG(L_INFO) << origin << ": Loading shader: " << name;
    Registry& r = reg();
    if (r.shaders.count(name) != 0) {
        LOG(L_INFO) << origin << ": " << name << " has already been loaded! Ignoring request to load it again...";
        return false;
    }
    // The source is read before the shader object exists: creating one needs the graphics context, which a
    // missing file should not ask for.
    std::string source;
    bool haveSource = false;
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        const ResourceArchive::MemoryBlock* block = archiveBlock("gfx/shaders/" + name, false, looseFile);
        if (block != nullptr) {
            source.assign(block->data, static_cast<std::size_t>(block->size));
            haveSource = true;
        } else if (!looseFile) {
            LOG(L_ERROR) << origin << ": Could not find memory block for shader: " << name;
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_SHADER);
        if (readWholeFile("gfx/shaders/" + name, source))
            haveSource = true;
        else
            LOG(L_ERROR) << origin << ": Could not load shader: " << name;
    }
    std::unique_ptr<sf::Shader> shader;
    if (haveSource) {
        shader = std::make_unique<sf::Shader>();
        if (!shader->loadFromMemory(source, static_cast<sf::Shader::Type>(type))) {
            LOG(L_ERROR) << origin << ": Could not load shader: " << name;
            shader.reset();
        }
    }
    if (!shader) {
        LOG(L_ERROR) << origin << ": shader is nullptr and will not be added to the database: " << name;
        return false;
    }
    LOG(L_INFO) << origin << ": Shader " << name << " successfully loaded!";
    shader->setUniform("texture", sf::Shader::CurrentTexture);
    r.shaders.emplace(name, std::move(shader));
    r.shaderTypes[name] = type;
    return true;
}
