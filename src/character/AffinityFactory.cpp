// The tree factory: every tree type with its name, level count and icon cell.
#include "base/Log.h"
#include "base/Translation.h"
#include "character/Affinity.h"
#include "character/AffinityStats.h"
#include "player/PlayerPerks.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

struct TreeKind {
    const char* name; // empty: the tree has no name
    std::int32_t levels;
    std::int32_t icon; // 0 for the trees that keep the sheet's first cell
};

// By tree type 0 to 25; type 17 (the stat trees) is built by AffinityStats.
constexpr std::array<TreeKind, 26> TREE_KINDS = { {
    { "Acrobatics", 4, 4 },
    { "Alchemy", 4, 8 },
    { "Archery", 5, 5 },
    { "Spellcaster", 4, 9 },
    { "Demonic", 3, 0 },
    { "Enchant", 3, 11 },
    { "", 3, 0 },
    { "", 3, 0 },
    { "Ice", 3, 0 },
    { "", 3, 0 },
    { "", 3, 0 },
    { "Shadow", 4, 7 },
    { "Dagger", 3, 6 },
    { "Sword", 5, 0 },
    { "Wand", 4, 10 },
    { "Holy", 4, 1 },
    { "Defense", 5, 2 },
    { "", AffinityStats::LEVELS, 0 },
    { "Fist Weapon", 5, 17 },
    { "Berserk", 5, 18 },
    { "Animal", 4, 19 },
    { "Rod", 5, 20 },
    { "Pet Bond", 4, 21 },
    { "Pet Offense", 3, 22 },
    { "Pet Utility", 4, 23 },
    { "Club", 4, 24 },
} };

} // namespace

std::unique_ptr<Affinity> Affinity::getNewAffinity(std::int32_t type, std::int32_t value)
{
    if (type < 0 || type >= static_cast<std::int32_t>(TREE_KINDS.size())) {
        LOG(L_ERROR) << "Affinity::getNewAffinity"
                     << " Invalid Affinity type: " << type;
        return std::make_unique<AffinityStats>(value);
    }
    if (type == AFFINITY_STATS)
        return std::make_unique<AffinityStats>(value);
    auto tree = std::make_unique<Affinity>();
    tree->type = type;
    tree->maxLevel = TREE_KINDS[static_cast<std::size_t>(type)].levels;
    tree->icon = TREE_KINDS[static_cast<std::size_t>(type)].icon;
    return tree;
}

void Affinity::buildTexts()
{
    if (type < 0 || type >= static_cast<std::int32_t>(TREE_KINDS.size()))
        return;
    const char* treeName = TREE_KINDS[static_cast<std::size_t>(type)].name;
    // The ice tree's name is shown as it is.
    name = type == AFFINITY_ICE ? std::string(treeName) : (*treeName != '\0' ? translate(treeName) : std::string());
    levelNames.resize(static_cast<std::size_t>(std::max(0, maxLevel)));
    levelDescriptions.resize(static_cast<std::size_t>(std::max(0, maxLevel)));
}

void Affinity::levelUp(PlayerPerks&)
{
    ++level;
}
