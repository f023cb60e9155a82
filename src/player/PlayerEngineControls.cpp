// The controls the engine's input routing calls besides movement: walking, the skeleton's reassembly presses,
// cycling weapons and spells, and the attack buttons.
#include "player/Player.h"

void Player::walkHeld()
{
    activeThisStep = true;
}

namespace {

// One cycle per hold of swap: the weapon-cycle latch is set for this step, and the cycle runs only when it was
// not already set in the previous step.
bool startCycle(Player& p)
{
    const bool fresh = !p.prevWeaponCycleLatch && !p.weaponCycleLatch;
    p.weaponCycleLatch = true;
    return fresh;
}

} // namespace

void Player::cycleWeapon()
{
    if (!startCycle(*this))
        return;
    // The inventory switches to its next melee quick slot; the player fights with what that slot holds.
    inventory.cycleMeleeWeapon();
    takeInventoryWeapon();
    startSwapTimer(SWAP_MELEE);
}

void Player::cycleRangeWeapon()
{
    if (!startCycle(*this))
        return;
    inventory.cycleRangeWeapon();
    startSwapTimer(SWAP_RANGED);
}

void Player::cycleSkill()
{
    if (startCycle(*this))
        startSwapTimer(SWAP_SPELL);
}

void Player::meleePress()
{
    // An open save-point menu takes the press; swinging comes with the weapons.
    saveMenuSelectPress();
}

void Player::meleeRelease()
{
    saveMenuSelectRelease();
}

// Shooting and casting come with the weapons and spells: until then a press starts nothing and a release has
// nothing to stop.
void Player::rangeAttack() { }
void Player::stopAttack() { }
void Player::cast() { }
void Player::holdCast() { }
