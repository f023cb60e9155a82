// Enchanting, mana orbs, the cast target and held spells.
#include "player/Player.h"

void Player::enchant() { }
void Player::brandItem(const std::shared_ptr<Item>&, std::int32_t) { }
void Player::summonManaOrb() { }
void Player::castManaOrb() { }
void Player::setCastTarget(const std::shared_ptr<Unit>&) { }
std::shared_ptr<Unit> Player::getCastTarget() const { return nullptr; }
