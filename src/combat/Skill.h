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
};
