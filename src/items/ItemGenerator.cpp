#include "items/ItemGenerator.h"

#include "base/Log.h"
#include "base/Random.h"

// The appearances, loot tables, rolls and names are being built; until then the generator keeps its seed and the
// identified kinds.
ItemGenerator::ItemGenerator(std::int32_t seed)
    : seed(seed)
    , rng(static_cast<std::uint32_t>(seed))
{
}

int ItemGenerator::drawInt() { return static_cast<int>(rng() & 0x7fffffffu); }

float ItemGenerator::drawFloat() { return canonicalFromDraw(static_cast<std::uint32_t>(rng())); }

bool ItemGenerator::isIdentified(std::int32_t itemType) const
{
    const auto found = identifiedKinds.find(itemType);
    return found != identifiedKinds.end() && found->second;
}

void ItemGenerator::setIdentified(std::int32_t itemType) { identifiedKinds[itemType] = true; }

const ItemAppearance& ItemGenerator::getPotionAppearance(std::int32_t itemType) const
{
    static const ItemAppearance none;
    const auto found = potionAppearanceIndex.find(itemType);
    if (found == potionAppearanceIndex.end() || found->second < 0
        || static_cast<std::size_t>(found->second) >= potionAppearances.size())
        return potionAppearances.empty() ? none : potionAppearances.front();
    return potionAppearances[static_cast<std::size_t>(found->second)];
}

const ItemAppearance& ItemGenerator::getScrollAppearance(std::int32_t itemType) const
{
    static const ItemAppearance none;
    const auto found = scrollAppearanceIndex.find(itemType);
    if (found == scrollAppearanceIndex.end() || found->second < 0
        || static_cast<std::size_t>(found->second) >= scrollAppearances.size())
        return scrollAppearances.empty() ? none : scrollAppearances.front();
    return scrollAppearances[static_cast<std::size_t>(found->second)];
}
