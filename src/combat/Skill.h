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

    // ---- class appearance and drawing ----
    // What the caster's pose and cast bar read.
    bool valid = true; // a usable skill
    std::int32_t fullChargeTime = 0; // steps of casting until the cast is fully charged
    std::int32_t cooldown = 0; // steps of the skill's own cooldown
    std::int32_t cooldownLeft = 0; // steps of it still to run
    // ---- end of class appearance and drawing ----
};
