#pragma once

#include "entity/DamageInfo.h"

#include <cstdint>

class Monster;
class Unit;

// What the golems' stone bodies share, the forest golem and the mushroom golem boss alike: arrows glance off them,
// and a fall of theirs crushes what stands below by what it is.
namespace stone {

// An arrow's hit (its source a projectile of the arrow kind) counts a third of its damage, never less than 1. True
// when `taken` was an arrow's hit and was lessened.
bool glanceArrow(DamageInfo& taken);

// A hit on a stone body as it landed: the unit's answer, the hit after the glance, whether it was an arrow's and
// whether it killed.
struct Hit {
    int result = 0;
    DamageInfo taken;
    bool arrow = false;
    bool killed = false;
};
// Takes a hit: an arrow glances off (glanceArrow), the unit's hurt runs on what is left, and the kill is counted
// (Monster::onDeath) when this hit is the one that killed.
Hit takeHit(Monster& self, const DamageInfo& info);

// What a stone body's fall deals to the unit under it: `standing` to one on the ground, `airborne` to one in the air,
// `boss` to a boss and `hardHead` to a player wearing a Hard Head item.
std::int32_t crushDamage(
    const Unit& victim, std::int32_t standing, std::int32_t airborne, std::int32_t boss, std::int32_t hardHead);

} // namespace stone
