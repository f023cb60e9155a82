#pragma once

#include "character/Affinity.h"

#include <cstdint>
#include <vector>

// The skill tree of one stat: each level adds a point of that stat through the perk record, and levels 3 and 5
// switch on the stat's two perks. The trees in use raise STR, DEX, VIT, INT and LUK (stat indexes 0, 1, 2, 5, 6).
class AffinityStats : public Affinity {
public:
    static constexpr std::int32_t LEVELS = 5;

    explicit AffinityStats(std::int32_t statIndex);

    // Index into the stat block.
    std::int32_t stat = 0;
    // Stat points per level, feeding the level captions; filled by buildTexts.
    std::vector<std::int32_t> statBonusPerLevel;

    std::int32_t getValue() const override { return stat; }
    // Name, icon cell and per-level texts of the stat; "UNK" for a stat without a tree.
    void buildTexts() override;
    // Adds the stat point (and the perk of levels 3 and 5) to the record. A tree at its limit logs an ERROR and
    // changes nothing.
    void levelUp(PlayerPerks& perks) override;
};
