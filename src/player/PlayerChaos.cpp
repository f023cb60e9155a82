// Chaos magic: one random effect centred on a player.
#include "player/Player.h"

#include "base/Log.h"
#include "player/ChaosEffect.h"

#include <atomic>

bool Player::castChaos(float, std::int32_t luck)
{
    if (isClientSide)
        return false;
    // The chaos effects are not built yet: nothing happens.
    static std::atomic<bool> warned { false };
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << "Player::castChaos"
                       << ": chaos magic is not built yet; the cast (luck " << luck << ") does nothing";
    }
    return false;
}

bool Player::doChaosEffect(ChaosEffect, std::int32_t, float) { return false; }
