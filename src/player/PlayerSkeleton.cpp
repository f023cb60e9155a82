#include "player/Player.h"

#include "base/Log.h"
#include "combat/Skill.h"
#include "entity/StatusEffect.h"

#include <atomic>
#include <memory>

namespace {

// Unequipping every item and cancelling a swing come with the inventory's equipment and the attacks; until then
// the skeleton keeps what it wore. Said once per process.
void warnSkeletonGearOnce()
{
    static std::atomic<bool> warned { false };
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << "Player::swapPlayerToSkeleton"
                       << ": unequipping and cancelling the swing are not built yet";
    }
}

} // namespace

void Player::swapPlayerToSkeleton()
{
    if (networked)
        LOG_SIDE(isServerSide, isClientSide) << "Player::swapPlayerToSkeleton"
                                             << ": " << getName();
    downedPressCount = 0;
    isSkeleton = true;
    dropCarriedUnits();
    warnSkeletonGearOnce();
    if (!isClientSide) {
        addSkill(std::make_unique<Skill>(Skill::THROW_BONE), true);
        if (!skills.empty())
            selectSkill(static_cast<std::uint32_t>(skills.size() - 1), true);
    }
    loadClassSprites(CLASS_SKELETON, playerIndex);
    updateStats(true, true);
}

void Player::swapSkeletonToPlayer()
{
    if (networked)
        LOG_SIDE(isServerSide, isClientSide) << "Player::swapSkeletonToPlayer"
                                             << " Player Index: " << static_cast<int>(playerIndex);
    if (isSpectatingWraith) {
        revive(false);
        isSkeleton = true;
        isSpectatingWraith = false;
    }
    if (!removeThrowBoneSkill())
        LOG(L_ERROR) << "Player::swapSkeletonToPlayer"
                     << " Failed to remove THROW BONE skill from former skeleton.";
    dropCarriedUnits();
    restoreRequested = false;
    inflictStatusEffect(STATUS_STUNNED, 30, 0.f, nullptr);
    isSkeleton = false;
    atBonfire = false;
    loadClassSprites(static_cast<PlayerClass>(playerClass), paletteIndex);
    updateStats(true, true);
    hp = 1.f;
    if (networked)
        LOG_SIDE(isServerSide, isClientSide) << "Player::swapSkeletonToPlayer"
                                             << " New Hp: " << hp;
}
