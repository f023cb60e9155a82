// Placeholders of the weapon's hit application and of its held projectile, effect cues and sprites until those
// land: they do nothing beyond forgetting a held projectile and handing a caught weapon back. This file goes
// away when WeaponHit.cpp and WeaponEffects.cpp arrive.
#include "combat/Weapon.h"

#include "combat/Projectile.h"

void Weapon::applyHit(AttackShape&, std::shared_ptr<Entity>&, sf::Vector2f&) { }

void Weapon::playHitSound(const std::string&) { }

void Weapon::catchThrown()
{
    thrown = false;
    caught = true;
}

std::shared_ptr<Projectile> Weapon::createProjectile() { return nullptr; }

void Weapon::updateHeldProjectile() { }

sf::Vector2f Weapon::getLaunchVelocity() { return sf::Vector2f(0.f, 0.f); }

void Weapon::dropHeldProjectile()
{
    currProjectile = nullptr;
    projectileCompanion = nullptr;
}

void Weapon::updateAfterImages() { }

void Weapon::executeEffectCues(bool, bool) { }

void Weapon::updateSprite() { }
