#include "resources/gfx/SpriteEntityInterface.h"

#include "resources/gfx/Sprite.h"

#include "base/SpareVectors.h"

#include <algorithm>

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
// again and again (a shot, a dropped item) lists its pictures without an allocation for the list.
using SpareLists = SpareVectors<Sprite*, 256>;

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
