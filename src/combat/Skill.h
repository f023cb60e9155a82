#pragma once

#include <cstdint>

// One learned skill of a player. So far only its kind and charges exist; casting, cooldowns and the level texts
// join it with combat.
class Skill {
public:
    virtual ~Skill() = default;

    // Skill kinds 0 to 29.
    std::int32_t type = 0;
    std::int32_t charges = 0;
    std::int32_t maxCharges = 0;

    // ---- new character set-up, progression and skill bookkeeping ----
    static constexpr std::int32_t ELECLANCE = 10;
    static constexpr std::int32_t FROST_NOVA = 11;
    static constexpr std::int32_t CIRCLE_OF_LIGHT = 18;
    static constexpr std::int32_t THROW_BONE = 22;

    // A skill of the kind, at level 0; its timings, tier and damage come with the kind's values.
    explicit Skill(std::int32_t skillType = 0)
        : type(skillType)
    {
    }

    bool selected = false; // the player's selected skill
    bool valid = true; // a usable skill (the caster's pose and cast bar read it)
    bool quick = false; // on the player's quick list
    std::int32_t level = 0;
    std::int32_t tier = 0; // spell tier 1 to 4; 0 for a skill without one
    bool weaponCast = false; // a weapon hit may release it
    std::int32_t cooldown = 0; // steps
    std::int32_t cooldownLeft = 0;
    std::int32_t chargeTime = 0; // steps to a full cast
    std::int32_t fullChargeTime = 0; // steps to an over-charged cast
    std::int32_t castDelay = 0; // steps after a cast
    std::int32_t minDamage = 0;
    std::int32_t maxDamage = 0;

    // The full charge count for the caster's INT and its "Meditation" and "Preparation" perks: 4 for Circle of
    // Light; otherwise maxCharges plus a share of INT by tier (1.5, 0.7, 0.3, 0.1 per point, truncated) and a
    // perk bonus by tier (7/14, 3/7, 2/5, 1/3 for Meditation alone / with Preparation); other tiers: maxCharges.
    std::int32_t computeMaxCharges(std::int32_t intelligence, bool meditation, bool preparation) const;
    // ---- end of new character set-up, progression and skill bookkeeping ----
};
