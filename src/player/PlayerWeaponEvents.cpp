// Weapon events, perks and game events.
#include "player/Player.h"

void Player::onWeaponDealtDamage(std::int32_t, std::int32_t, bool, float) { }
void Player::doCoinHeal(std::int32_t) { }
void Player::onCurrWeaponStopSwinging() { }
void Player::retireIdleWeapon(const std::shared_ptr<Weapon>&) { }
void Player::onSwingStart() { }
void Player::setGodFist(bool) { }
void Player::triggerGodFist(bool) { }
void Player::spawnGodFistGlow() { }
void Player::activateDivineWeapon() { }
void Player::releaseDivineWeapon(float) { }
void Player::addEnchantment(float, std::int32_t) { }
float Player::getCastStrength(const Skill*) const { return 0.f; }
void Player::dashAttack() { }
void Player::selectControlledSkill() { }
bool Player::isWeaponAttacking() const { return false; }
bool Player::isCarrying() const { return false; }
bool Player::hasSlingWeapon() const { return false; }
