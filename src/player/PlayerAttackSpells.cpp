// The attack spells.
#include "player/Player.h"

bool Player::castIceball(float) { return false; }
bool Player::castFireball(float) { return false; }
bool Player::castLightning(float, float) { return false; }
bool Player::castChainLightning(float, float) { return false; }
bool Player::castMagicMissile(float, float) { return false; }
bool Player::castShockwave(float) { return false; }
bool Player::castEleclance() { return false; }
bool Player::castFrostNova() { return false; }
bool Player::castFlamePillar() { return false; }
bool Player::castCircleOfLight(float) { return false; }
bool Player::castBlueFirebolt(float, float) { return false; }
bool Player::throwBone() { return false; }
