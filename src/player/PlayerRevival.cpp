#include "player/Player.h"

#include "base/Log.h"

#include <atomic>

void Player::revive(bool withBody)
{
    // Downed players, revival and the skeleton form are not built yet: nothing changes.
    static std::atomic<bool> warned { false };
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << "Player::revive"
                       << ": revival is not built yet; " << getName() << " is not revived"
                       << (withBody ? "" : " (as a spectator)");
    }
}

void Player::countDownedPress()
{
    // Only a fallen skeleton gathers its bones.
    if (!isSkeleton || !dead)
        return;
    ++downedPressCount;
}
