/*
 * Runs a machine's hit through the unit's damage code, counts the kill when that hit caused it,
 * and plays the hurt sound as a separate step that the caller makes afterwards.
 */
#include "monsters/MechHits.h"

#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"

namespace mech {

bool ignoresSpikes(const std::shared_ptr<Entity>& other)
{
    return other && other->type == EntityType::SPIKES;
}

int takeHit(Monster& self, DamageInfo& info)
{
    // Taken before the hit, so that a later hit on a machine already dead cannot count the kill
    // again.
    const bool wasDead = self.dead;
    const int result = self.Unit::hurt(info);
    if (result == 1 && self.dead && !wasDead)
        self.onDeath(false);
    return result;
}

void playHurtSound(Monster& self, const DamageInfo& info, const char* sound)
{
    if (self.level != nullptr && !self.isClientSide && info.damage >= 2 && info.type != DamageType::POISON)
        self.level->playSound(self.getCenter(), NetEvent::NO_ORIGINATOR, sound);
}

} // namespace mech
