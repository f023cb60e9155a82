/*
 * Holds the damage rules of stone bodies: takeHit lessens an arrow's hit on its own copy of the
 * damage, passes that to the unit's hurt and reports the outcome, while crushDamage picks which of
 * four given amounts a fall deals.
 */
#include "monsters/StoneBody.h"

#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "player/Player.h"

#include <algorithm>

namespace stone {

bool glanceArrow(DamageInfo& taken)
{
    if (!taken.source || taken.source->type != EntityType::PROJECTILE)
        return false;
    const auto* projectile = dynamic_cast<const Projectile*>(taken.source.get());
    if (projectile == nullptr || projectile->projectileType != Projectile::ARROW)
        return false;
    // The fraction is cut off after the floor of 1: 10 becomes 3, and 2 becomes 1.
    taken.damage = static_cast<std::int32_t>(std::max(static_cast<float>(taken.damage) / 3.f, 1.f));
    return true;
}

Hit takeHit(Monster& self, const DamageInfo& info)
{
    Hit hit { 0, info, false, false };
    hit.arrow = glanceArrow(hit.taken);
    const bool wasDead = self.dead;
    hit.result = self.Unit::hurt(hit.taken);
    // A body dead before the hit is not killed again, so onDeath runs once.
    hit.killed = hit.result == 1 && self.dead && !wasDead;
    if (hit.killed)
        self.onDeath(false);
    return hit;
}

std::int32_t crushDamage(
    const Unit& victim, std::int32_t standing, std::int32_t airborne, std::int32_t boss, std::int32_t hardHead)
{
    if (victim.isBoss)
        return boss;
    if (victim.type == EntityType::PLAYER) {
        const auto* player = dynamic_cast<const Player*>(&victim);
        if (player != nullptr && player->boulderProtection > 0)
            return hardHead;
    }
    return victim.onGround ? standing : airborne;
}

} // namespace stone
