#pragma once

#include <cstdint>
#include <memory>

class Entity;

// The kind of a hit. Armour works only against PHYSICAL, the four resistances against FIRE, COLD, ELECTRIC and
// POISON; nothing reduces PURE and ACID.
enum class DamageType : std::int32_t {
    PHYSICAL = 0,
    PURE = 1,
    FIRE = 2,
    COLD = 3,
    POISON = 4,
    ELECTRIC = 5,
    ACID = 6,
};

// One hit, handed by reference to Unit::hurt, the single entry through which every attacker damages a unit.
struct DamageInfo {
    std::int32_t damage = 0;
    DamageType type = DamageType::PHYSICAL;
    bool critical = false;
    // The entity that dealt the hit; may be null.
    std::shared_ptr<Entity> source;
    // The entity credited with the hit (normally a player); may be null.
    std::shared_ptr<Entity> instigator;
};
