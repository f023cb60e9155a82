#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

class Entity;

// The kind of a hit. Armour works only against PHYSICAL, the four resistances against FIRE, COLD, ELECTRIC and
// POISON; nothing reduces PURE and ACID. A record received from elsewhere may hold any number: only 0 to 6 are
// kinds, 7 is NONE, the rest INVALID, and none of those has words or is reduced.
enum class DamageType : std::int32_t {
    PHYSICAL = 0,
    PURE = 1,
    FIRE = 2,
    COLD = 3,
    POISON = 4,
    ELECTRIC = 5,
    ACID = 6,
};

// The combat log's words for a damage type, each with one blank on both sides (" hits ", " physical "); empty
// for numbers outside 0 to 6.
const char* getDamageVerb(DamageType type);
const char* getDamageAdjective(DamageType type);
// "PHYSICAL" ... "ACID", "NONE" for 7, "INVALID" for every other number.
const char* getDamageTypeName(DamageType type);

// One hit, handed by reference to Unit::hurt, the single entry through which every attacker damages a unit.
struct DamageInfo {
    DamageInfo() = default;
    DamageInfo(int damage, int type, bool critical, const std::shared_ptr<Entity>& source,
        const std::shared_ptr<Entity>& instigator);

    std::int32_t damage = 0;
    DamageType type = DamageType::PHYSICAL;
    bool critical = false;
    // The entity that dealt the hit; may be null.
    std::shared_ptr<Entity> source;
    // The entity credited with the hit (normally a player); may be null.
    std::shared_ptr<Entity> instigator;

    // {damage=9, type=FIRE, critical=0, source=<string identifier or NULL>, instigator=<... or NULL>}
    static void toString(std::ostream& out, const DamageInfo& info);
};
