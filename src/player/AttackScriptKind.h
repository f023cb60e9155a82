#pragma once

#include "combat/Weapon.h"

#include <string>

// The kinds of a player's attack, read from the weapon's attack script and its weapon properties: how the attack
// controls treat a swing. A weapon may be of several kinds (a fist script is also a close-combat stab); a weapon
// without a script is of none.
namespace attackKind {

inline bool hasFlag(const Weapon& w, std::uint16_t flag)
{
    return (w.getTypeFlags() & flag) != 0;
}

// A crossbow loads its bolt with a reload animation; a bow draws its arrow.
inline bool isCrossbow(const Weapon& w)
{
    return w.attackScript && hasFlag(w, Weapon::FLAG_BOW) && w.attackScript->requireProjectileReloadAnimation;
}
inline bool isBow(const Weapon& w)
{
    return w.attackScript && hasFlag(w, Weapon::FLAG_BOW) && !w.attackScript->requireProjectileReloadAnimation;
}
inline bool isBowOrCrossbow(const Weapon& w)
{
    return isBow(w) || isCrossbow(w);
}
// Swords and daggers both take the generic swing, pogo and spin scripts; a dagger can also be thrown.
inline bool isSword(const Weapon& w)
{
    return hasFlag(w, Weapon::FLAG_GENERIC_SCRIPTS) && !hasFlag(w, Weapon::FLAG_THROWABLE);
}
inline bool isDagger(const Weapon& w)
{
    return hasFlag(w, Weapon::FLAG_GENERIC_SCRIPTS) && hasFlag(w, Weapon::FLAG_THROWABLE);
}
inline bool isWand(const Weapon& w)
{
    return hasFlag(w, Weapon::FLAG_WAND);
}
inline bool isRod(const Weapon& w)
{
    return hasFlag(w, Weapon::FLAG_ROD);
}
// Bare hands and the close-combat weapons.
inline bool isFist(const Weapon& w)
{
    return hasFlag(w, Weapon::FLAG_CLOSE_COMBAT);
}
// Clubs and hammers: the weapons that confirm a full charge.
inline bool isClub(const Weapon& w)
{
    return hasFlag(w, Weapon::FLAG_CHARGE_CONFIRM);
}
// A thrown item is held out while the button stays down and let go when it is released.
inline bool isHoldOut(const Weapon& w)
{
    return w.getAttackScriptName() == "player-throw";
}
// Heavy weapons keep the wielder on the ground while they swing.
inline bool isNoJump(const Weapon& w)
{
    return w.weaponProperties && w.weaponProperties->heavy;
}
// The script takes its ammunition from the inventory.
inline bool usesAmmunition(const Weapon& w)
{
    return w.attackScript && w.attackScript->useSeparateAmmo;
}
// A swing that a weapon change may break off.
inline bool isInterruptible(const Weapon& w)
{
    return !isHoldOut(w) && !isNoJump(w);
}

} // namespace attackKind
