#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PlayerPerks;

// ---- new character set-up, progression and skill bookkeeping ----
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
// ---- end of new character set-up, progression and skill bookkeeping ----

// One skill tree of a character. So far only the identity and the level bookkeeping exist; the trees' texts,
// icons and the perks each level switches on join it with character development.
class Affinity {
public:
    virtual ~Affinity() = default;

    // Tree type 0 to 25.
    std::int32_t type = 0;
    std::int32_t level = 0;
    std::int32_t maxLevel = 0;
    std::string name;

    // The stat a stat tree raises (its index in the stat block); 0 for every other tree.
    virtual std::int32_t getStatIndex() const { return 0; }

    // ---- new character set-up, progression and skill bookkeeping ----
    std::int32_t icon = 0; // cell of the icon sheet
    std::vector<std::string> levelNames; // the perk name of each level (buildTexts)
    std::vector<std::string> levelDescriptions;

    // A new tree of the type at level 0, with its level count and icon cell; type 17 makes a stat tree for the
    // stat index in value. A type outside 0 to 25 logs an ERROR and makes a stat tree. Texts are not built yet.
    static std::unique_ptr<Affinity> getNewAffinity(std::int32_t type, std::int32_t value);
    // Fills the name and the per-level texts. The class trees' perk texts join them with their perks.
    virtual void buildTexts();
    // Raises the tree one level and switches on the perks of the new level in the record. A class tree's perks
    // join it with character development; until then a level-up changes only the level.
    virtual void levelUp(PlayerPerks& perks);
    // ---- end of new character set-up, progression and skill bookkeeping ----
};
