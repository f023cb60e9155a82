#pragma once

#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"

#include <memory>

// Gives the weapon a copy of its properties of its own and returns it for the test to change: the database's
// snapshot, which other weapons share, stays as it is. The weapon must have properties.
inline WeaponProperties& ownProperties(Weapon& weapon)
{
    auto own = std::make_shared<WeaponProperties>(*weapon.weaponProperties);
    weapon.weaponProperties = own;
    return *own;
}
