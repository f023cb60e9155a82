// The charge count of a skill for its caster's INT and charge perks.
#include "combat/Skill.h"

std::int32_t Skill::computeMaxCharges(std::int32_t intelligence, bool meditation, bool preparation) const
{
    if (type == CIRCLE_OF_LIGHT)
        return 4;
    // Per tier: the INT factor, then the bonus of "Meditation" alone and of "Preparation".
    struct TierCharges {
        double perInt;
        std::int32_t meditationBonus;
        std::int32_t preparationBonus;
    };
    static constexpr TierCharges TIERS[] = { { 1.5, 7, 14 }, { 0.7, 3, 7 }, { 0.3, 2, 5 }, { 0.1, 1, 3 } };
    if (tier < 1 || tier > 4)
        return maxCharges;
    const TierCharges& charges = TIERS[tier - 1];
    const std::int32_t bonus = preparation ? charges.preparationBonus : (meditation ? charges.meditationBonus : 0);
    return maxCharges + static_cast<std::int32_t>(charges.perInt * intelligence) + bonus;
}
