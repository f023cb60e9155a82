// The skeleton form: a fallen player left out while the others play comes back as a skeleton, and a grave's
// restore request gives it its class again.

#include "player/Player.h"

#include "base/Log.h"
#include "combat/Skill.h"
#include "entity/StatusEffect.h"

#include <memory>

void Player::swapPlayerToSkeleton()
{
    if (networked) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::swapPlayerToSkeleton"
                                             << ": " << getName();
    }
    downedPressCount = 0;
    isSkeleton = true;
    dropCarriedUnits();
    cancelAttack();
    // What the character wore stays in its pack; the skeleton wears nothing.
    inventory.unequipAll();
    // A client's copy gets the bone-throwing skill from the host; its own player makes it too.
    if (!isClientSide || isOwnNetworkedClientPlayer()) {
        addSkill(std::make_unique<Skill>(Skill::THROW_BONE), true);
        if (!skills.empty())
            selectSkill(static_cast<std::uint32_t>(skills.size() - 1), true);
    }
    loadClassSprites(CLASS_SKELETON, playerIndex);
    updateStats(true, true);
}

void Player::swapSkeletonToPlayer()
{
    if (networked) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::swapSkeletonToPlayer"
                                             << " Player Index: " << static_cast<int>(playerIndex);
    }
    if (isSpectatingWraith) {
        revive(false);
        isSkeleton = true;
        isSpectatingWraith = false;
    }
    if (!removeThrowBoneSkill()) {
        LOG(L_ERROR) << "Player::swapSkeletonToPlayer"
                     << " Failed to remove THROW BONE skill from former skeleton.";
    }
    dropCarriedUnits();
    cancelAttack();
    restoreRequested = false;
    inflictStatusEffect(STATUS_STUNNED, 30, 0.f, nullptr);
    isSkeleton = false;
    atBonfire = false;
    loadClassSprites(static_cast<PlayerClass>(playerClass), paletteIndex);
    updateStats(true, true);
    hp = 1.f;
    if (networked) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::swapSkeletonToPlayer"
                                             << " New Hp: " << hp;
    }
}
