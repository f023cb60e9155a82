#pragma once

class Player;

// What the movement and jump controls ask of the player's current attack: the kind of its script (read from the
// weapon, player/AttackScriptKind.h) and the weapon's charge.
namespace playerControls {

// The current weapon's attack script is a bow or crossbow script.
bool attackScriptIsBow(const Player& player);
// The current weapon's attack script is a sword script.
bool attackScriptIsSword(const Player& player);
// Jumping while attacking is allowed: the weapon is not charging, its script does not hold the weapon out and
// its kind does not forbid jumping.
bool weaponAllowsJump(const Player& player);
// The sword slide of "Sword Dance" marks the weapon.
void markWeaponSlide(Player& player);
// The Spellcaster tree's "Resilience": casts are not interrupted.
bool hasResilience(const Player& player);

} // namespace playerControls
