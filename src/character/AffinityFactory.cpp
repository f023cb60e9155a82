// The tree factory: every tree type with its name, level count and icon cell; the class trees' common rules;
// the icon and tooltip of a tree.
#include "base/Log.h"
#include "base/Translation.h"
#include "character/Affinity.h"
#include "character/AffinityPerks.h"
#include "character/AffinityStats.h"
#include "character/AffinityTrees.h"
#include "character/PlayerPerks.h"
#include "items/ItemTooltip.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

using TreeMaker = std::unique_ptr<Affinity> (*)(std::int32_t type, std::int32_t levels);

// Gives every class tree's constructor the same plain function signature, so that one table can
// hold them all. A tree listed there needs a constructor taking (type, levels).
template <class Tree> std::unique_ptr<Affinity> make(std::int32_t type, std::int32_t levels)
{
    return std::make_unique<Tree>(type, levels);
}

// One row of the table below. A row does not store its type: its position is the type number, so
// rows must stay in enum order.
struct TreeKind {
    TreeMaker maker; // null for the stat trees, which AffinityStats builds
    const char* name; // empty: the tree has no name
    std::int32_t levels;
    std::int32_t icon; // 0 for the trees that keep the sheet's first cell
};

// By tree type 0 to 25.
const std::array<TreeKind, 26> TREE_KINDS = { {
    { &make<AffinityAcrobatics>, "Acrobatics", 4, 4 },
    { &make<AffinityAlchemy>, "Alchemy", 4, 8 },
    { &make<AffinityArchery>, "Archery", 5, 5 },
    { &make<AffinityCaster>, "Spellcaster", 4, 9 },
    { &make<AffinityDemon>, "Demonic", 3, 0 },
    { &make<AffinityEnchant>, "Enchant", 3, 11 },
    { &make<AffinityFire>, "", 3, 0 },
    { &make<AffinityFortune>, "", 3, 0 },
    { &make<AffinityIce>, "Ice", 3, 0 },
    { &make<AffinityPsychic>, "", 3, 0 },
    { &make<AffinityWisdom>, "", 3, 0 },
    { &make<AffinityShadow>, "Shadow", 4, 7 },
    { &make<AffinityDagger>, "Dagger", 3, 6 },
    { &make<AffinitySword>, "Sword", 5, 0 },
    { &make<AffinityWand>, "Wand", 4, 10 },
    { &make<AffinityHoly>, "Holy", 4, 1 },
    { &make<AffinityDefense>, "Defense", 5, 2 },
    { nullptr, "", AffinityStats::LEVELS, 0 },
    { &make<AffinityCQC>, "Fist Weapon", 5, 17 },
    { &make<AffinityBerserk>, "Berserk", 5, 18 },
    { &make<AffinityAnimal>, "Animal", 4, 19 },
    { &make<AffinityRod>, "Rod", 5, 20 },
    { &make<AffinityPetDefense>, "Pet Bond", 4, 21 },
    { &make<AffinityPetOffense>, "Pet Offense", 3, 22 },
    { &make<AffinityPetUtility>, "Pet Utility", 4, 23 },
    { &make<AffinityClub>, "Club", 4, 24 },
} };

} // namespace

// A negative maxLevel gives empty text lists; without the max it would turn into a huge size in
// the cast. The maxLevel field itself keeps the number as passed.
Affinity::Affinity(std::int32_t type_, std::int32_t maxLevel_)
    : type(type_)
    , maxLevel(maxLevel_)
    , levelNames(static_cast<std::size_t>(std::max(0, maxLevel_)))
    , levelDescriptions(static_cast<std::size_t>(std::max(0, maxLevel_)))
    , icon(ICON_SHEET, ICON_CELL_SIZE, ICON_CELL_SIZE, -1, 0, 0.f, 0.f, false, false)
{
    icon.setOrigin(0.f, 0.f);
    icon.setPaused(true);
}

// Defined here because the unique_ptr member can only delete an ItemTooltip where that type is
// complete; the header merely declares it.
Affinity::~Affinity() = default;

std::unique_ptr<Affinity> Affinity::getNewAffinity(std::int32_t type, std::int32_t value)
{
    // Has to come before the table lookup: a type of -1 or 26 would index outside the 26 rows.
    if (!isValidType(type)) {
        LOG(L_ERROR) << "Affinity::getNewAffinity"
                     << " Invalid Affinity type: " << type;
        return std::make_unique<AffinityStats>(value);
    }
    const TreeKind& kind = TREE_KINDS[static_cast<std::size_t>(type)];
    if (kind.maker == nullptr)
        return std::make_unique<AffinityStats>(value);
    std::unique_ptr<Affinity> tree = kind.maker(type, kind.levels);
    // Cell 0 needs no call, as iconCell already starts there.
    if (kind.icon != 0)
        tree->setIconCell(kind.icon);
    return tree;
}

// The strings are taken by value and moved in, so a caller's temporaries are not copied again. In
// a tree of 3 levels, index 3 is dropped.
void Affinity::setLevelText(std::size_t index, std::string levelName, std::string description)
{
    if (index >= levelNames.size() || index >= levelDescriptions.size())
        return;
    levelNames[index] = std::move(levelName);
    levelDescriptions[index] = std::move(description);
}

// The wanted cell is remembered apart from the sprite's frame, which lets drawIcon put it right
// later.
void Affinity::setIconCell(std::int32_t cell)
{
    iconCell = cell;
    icon.setFrame(cell);
}

void Affinity::drawIcon(sf::RenderTarget& target, float alpha, float x, float y)
{
    icon.setAlpha(static_cast<std::uint8_t>(static_cast<int>(alpha * 255.f)));
    icon.setPosition(x, y);
    icon.lazyLoadTexture();
    // Leaving here also skips the countdown below, so a flash waits for the sheet instead of
    // running out unseen.
    if (icon.getTexture() == nullptr)
        return;
    // The sheet may have arrived only now: its cell count is known from here on.
    if (icon.getFrame() != iconCell)
        icon.setFrame(iconCell);
    // The normal draw comes first because the flash reuses the same sprite and overwrites its
    // alpha. The next call sets the alpha anew.
    icon.draw(target);
    if (flashTicks > 0) {
        const sf::BlendMode additive(sf::BlendMode::SrcAlpha, sf::BlendMode::One, sf::BlendMode::Add,
            sf::BlendMode::One, sf::BlendMode::One, sf::BlendMode::Add);
        // Fades along a square root, slowly at first and quickly at the end: 20 ticks give 1, 5
        // ticks give 0.5, 1 tick gives about 0.22. With alpha 1, the flash at 5 ticks is drawn
        // with alpha 127.
        const float strength = std::sqrt(static_cast<float>(flashTicks) * 0.05f);
        icon.setAlpha(static_cast<std::uint8_t>(static_cast<int>(strength * 255.f * alpha)));
        icon.draw(target, sf::RenderStates(additive));
        --flashTicks;
    }
}

// The index is the whole key of the kept tooltip: a change of level or texts shows only after
// tooltipLevel is set to TOOLTIP_REBUILD. The returned reference lasts until the tooltip is
// rebuilt.
const ItemTooltip& Affinity::getLevelTooltip(std::int32_t levelIndex)
{
    if (levelIndex != tooltipLevel) {
        tooltipLevel = levelIndex;
        tooltip.reset();
    }
    if (tooltip != nullptr)
        return *tooltip;
    tooltip = std::make_unique<ItemTooltip>();
    tooltip->version = ItemTooltip::nextVersion();
    tooltip->growUpwards = true;
    const sf::Color white(255, 255, 255);
    tooltip->lines.push_back({ name, white });
    // Indices count from 0 and captions from 1. With level 2 of 4, index 1 reads "Level 2
    // (LEARNED)", index 2 "Level 3 (NEXT)" and index 3 gets an empty caption; MAXED appears on the
    // last index once it is learned.
    const std::string number = std::to_string(levelIndex + 1);
    std::string caption;
    if (levelIndex == level)
        caption = formatText(translate("Level {1} (NEXT)"), { number });
    else if (levelIndex < level)
        caption = formatText(
            translate(levelIndex == maxLevel - 1 ? "Level {1} (MAXED)" : "Level {1} (LEARNED)"), { number });
    tooltip->lines.push_back({ caption, white });
    // The sign is tested before the cast, since a negative index would become a huge unsigned one.
    // An index outside the levels keeps just the two lines above.
    if (levelIndex >= 0 && static_cast<std::size_t>(levelIndex) < levelNames.size()) {
        // Blue for the next level, green for a learned one, dark grey for one further off.
        const sf::Color perkColour = levelIndex == level ? sf::Color(100, 100, 230)
            : levelIndex < level                         ? sf::Color(80, 220, 80)
                                                         : sf::Color(80, 80, 80);
        tooltip->lines.push_back({ levelNames[static_cast<std::size_t>(levelIndex)], perkColour });
        const std::string description = static_cast<std::size_t>(levelIndex) < levelDescriptions.size()
            ? levelDescriptions[static_cast<std::size_t>(levelIndex)]
            : std::string();
        tooltip->lines.push_back({ description, sf::Color(170, 170, 170) });
    }
    return *tooltip;
}

void Affinity::drawLevelTooltip(float x, float y, sf::RenderTarget& target, std::int32_t levelIndex)
{
    const ItemTooltip& shown = getLevelTooltip(levelIndex);
    // With no drawer set nothing is drawn, though the tooltip is still built and kept. Positions
    // lose their fraction: 10.7 becomes 10.
    if (ItemTooltip::Drawer drawer = ItemTooltip::drawer())
        drawer(target, shown, static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)));
}

void AffinityPerkTree::buildTexts()
{
    // The type is checked again because it is a public field and is used here as a table index.
    const char* treeName = isValidType(type) ? TREE_KINDS[static_cast<std::size_t>(type)].name : "";
    // The ice tree's name is shown as it is.
    name = type == AFFINITY_ICE ? std::string(treeName) : (*treeName != '\0' ? translate(treeName) : std::string());
    buildAffinityPerkTexts(*this);
}

void AffinityPerkTree::levelUp(PlayerPerks& perks)
{
    // The old level is the index of the perk being learned: going from 2 to 3 applies entry 2. The
    // level rises even when that entry has nothing to apply.
    const std::int32_t old = level;
    level = old + 1;
    applyAffinityPerk(static_cast<AffinityType>(type), old, perks);
}
