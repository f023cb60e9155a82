// The shared attack start, stopping and cancelling a swing, the sword spin, the reflected block and Berserk.
#include "player/Player.h"

void Player::attack() { }
void Player::cancelAttack() { }
void Player::stepSwordSpin() { }
void Player::onReflectBlock(const std::shared_ptr<Unit>&, const DamageInfo&) { }
void Player::goBerserk(bool) { }
