#include "resources/gfx/SpriteEntityInterface.h"

#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <mutex>

SpriteEntityInterface::SpriteEntityInterface(const SpriteEntityInterface& other)
    : paletteGroup(other.paletteGroup)
    , paletteName(other.paletteName)
{
}

SpriteEntityInterface& SpriteEntityInterface::operator=(const SpriteEntityInterface& other)
{
    // The sprites stay with the entity that owns them; only the palette choice is taken over.
    paletteGroup = other.paletteGroup;
    paletteName = other.paletteName;
    return *this;
}

namespace {

// The lists of entities gone, emptied, waiting for the next entity's first sprite: an entity made and dropped
// again and again (a shot, a dropped item) lists its pictures without an allocation for the list. Every thread
// draws from the same lists (an entity made on one thread may be dropped on another).
class SpareLists {
public:
    static constexpr std::size_t MAX_SPARE = 256;

    static void take(std::vector<Sprite*>& list)
    {
        SpareLists& spares = instance();
        std::lock_guard<std::mutex> lock(spares.mutex_);
        if (!spares.lists_.empty()) {
            list.swap(spares.lists_.back());
            spares.lists_.pop_back();
        }
    }
    static void give(std::vector<Sprite*>& list) noexcept
    {
        SpareLists& spares = instance();
        std::lock_guard<std::mutex> lock(spares.mutex_);
        if (spares.lists_.size() < MAX_SPARE) {
            list.clear();
            spares.lists_.emplace_back().swap(list);
        }
    }

private:
    SpareLists() { lists_.reserve(MAX_SPARE); }
    // Never destroyed: entities that static destructors drop late still find it.
    static SpareLists& instance()
    {
        static SpareLists* const spares = new SpareLists;
        return *spares;
    }

    std::mutex mutex_;
    std::vector<std::vector<Sprite*>> lists_;
};

} // namespace

SpriteEntityInterface::~SpriteEntityInterface()
{
    if (sprites.capacity() != 0)
        SpareLists::give(sprites);
}

void SpriteEntityInterface::addSprite(Sprite* sprite)
{
    if (sprite == nullptr)
        return;
    if (sprites.capacity() == 0)
        SpareLists::take(sprites);
    if (std::find(sprites.begin(), sprites.end(), sprite) == sprites.end())
        sprites.push_back(sprite);
    if (!paletteGroup.empty() && !paletteName.empty())
        sprite->setPalette(paletteGroup, paletteName);
}

void SpriteEntityInterface::removeSprite(const Sprite* sprite)
{
    auto it = std::find(sprites.begin(), sprites.end(), sprite);
    if (it != sprites.end())
        sprites.erase(it);
}

void SpriteEntityInterface::setPalette(const std::string& group, const std::string& name)
{
    for (Sprite* sprite : sprites)
        sprite->setPalette(group, name);
    paletteGroup = group;
    paletteName = name;
}
