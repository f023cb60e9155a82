#pragma once

#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PlayerPerks;
struct ItemTooltip;

namespace sf {
class RenderTarget;
}

// The tree types; saves and the network carry the number.
enum AffinityType : std::int32_t {
    AFFINITY_ACROBATICS = 0,
    AFFINITY_ALCHEMY = 1,
    AFFINITY_ARCHERY = 2,
    AFFINITY_CASTER = 3,
    AFFINITY_DEMON = 4,
    AFFINITY_ENCHANT = 5,
    AFFINITY_FIRE = 6,
    AFFINITY_FORTUNE = 7,
    AFFINITY_ICE = 8,
    AFFINITY_PSYCHIC = 9,
    AFFINITY_WISDOM = 10,
    AFFINITY_SHADOW = 11,
    AFFINITY_DAGGER = 12,
    AFFINITY_SWORD = 13,
    AFFINITY_WAND = 14,
    AFFINITY_HOLY = 15,
    AFFINITY_DEFENSE = 16,
    AFFINITY_STATS = 17,
    AFFINITY_CQC = 18,
    AFFINITY_BERSERK = 19,
    AFFINITY_ANIMAL = 20,
    AFFINITY_ROD = 21,
    AFFINITY_PET_DEFENSE = 22,
    AFFINITY_PET_OFFENSE = 23,
    AFFINITY_PET_UTILITY = 24,
    AFFINITY_CLUB = 25,
};

// One skill tree of a character: its type, translated name, learned levels and the perk texts of each level,
// its icon and the tooltip of the level the menu points at. Raising a tree switches on the perk of the level it
// reaches in the owner's perk record. Within a player a tree is known by its type and getValue (the stat of a
// stat tree); saves and the network carry (type, value, level), and a receiver rebuilds the tree at level 0,
// builds its texts and raises it level by level, replaying the record changes in order.
class Affinity {
public:
    static constexpr const char* ICON_SHEET = "affinities/affinity_icons.png";
    static constexpr int ICON_CELL_SIZE = 14;
    // Draws of the icon's flash after a level-up.
    static constexpr std::int32_t FLASH_TICKS = 20;
    // Set as tooltipLevel to make the next tooltip draw rebuild it.
    static constexpr std::int32_t TOOLTIP_REBUILD = 99;

    // Level 0, empty texts (maxLevel entries each), icon on cell 0, no tooltip.
    Affinity(std::int32_t type, std::int32_t maxLevel);
    virtual ~Affinity();
    Affinity(const Affinity&) = delete;
    Affinity& operator=(const Affinity&) = delete;

    // Fills name and the per-level texts, translated now.
    virtual void buildTexts() = 0;
    // Raises the tree one level and applies the change of the level it had before (0 = the first level) to the
    // owner's record. Only the stat trees refuse a raise past their last level: callers raise a tree only while
    // level is below maxLevel.
    virtual void levelUp(PlayerPerks& perks) = 0;
    // Identifies the tree within its player together with type: the stat of a stat tree, 0 otherwise.
    virtual std::int32_t getValue() const { return 0; }

    std::int32_t type = 0; // AffinityType
    std::string name; // translated; empty for the trees without a name
    std::int32_t level = 0; // learned levels: a level index below it is learned, the index equal to it is next
    std::int32_t tooltipLevel = 0; // the level index whose tooltip is kept
    std::int32_t maxLevel = 0;
    std::vector<std::string> levelNames; // the perk name of each level
    std::vector<std::string> levelDescriptions;
    // 14 x 14 cells of the icon sheet, origin at the cell's top-left corner, not animated.
    Sprite icon;
    // The icon's cell; the sprite is put on it again once its sheet has arrived.
    std::int32_t iconCell = 0;
    std::unique_ptr<ItemTooltip> tooltip; // the kept tooltip, null until first asked for
    std::int32_t flashTicks = 0; // remaining flashed draws of the icon

    // A new tree of the type at level 0 with its level count and icon cell; its caller owns it and calls
    // buildTexts next. Type 17 makes the stat tree of the stat in value; value means nothing to other types. A
    // type outside 0 to 25 (from a save or the network) is logged and answered with the stat tree of value.
    static std::unique_ptr<Affinity> getNewAffinity(std::int32_t type, std::int32_t value);
    // True for a type the factory knows.
    static bool isValidType(std::int32_t type) { return type >= 0 && type <= AFFINITY_CLUB; }

    // Stores the name and description of one level (an index outside the levels is ignored).
    void setLevelText(std::size_t index, std::string levelName, std::string description);
    // Puts the icon on a cell of the sheet.
    void setIconCell(std::int32_t cell);

    // Draws the icon at (x, y) with the alpha (0 to 1); while flashTicks runs, a second additive draw fades it.
    void drawIcon(sf::RenderTarget& target, float alpha, float x, float y);
    // The tooltip of one level index: the tree's name, the level caption and, for an index with a perk name,
    // that name coloured by the level's state and the description. Kept while the same index is asked for.
    const ItemTooltip& getLevelTooltip(std::int32_t levelIndex);
    // Draws the tooltip of a level index with its bottom edge at y.
    void drawLevelTooltip(float x, float y, sf::RenderTarget& target, std::int32_t levelIndex);
};
